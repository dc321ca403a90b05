// The progress bar: what it paints at each value, how it clamps, and how the
// window's description builds it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <chrono>
#include <string>

#include "app/update_bar.h"
#include "app/window_resources.h"
#include "tests/app/colour_contrast.h"

namespace Drovik::Test {
namespace {

const wxColour kRed("#b31515");
// What the toolkit's theme draws a gauge in, on the same red.
const wxColour kThemeBlue("#185FB4");

std::string Describe(const wxColour& colour) {
  return colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}

wxColour Pixel(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxImage Draw(const wxSize& size, int value, int range, int outline) {
  wxBitmap bitmap(size, 24);
  {
    wxMemoryDC dc(bitmap);
    // Neither of the bar's colours, so that an unpainted pixel shows.
    dc.SetBackground(*wxGREEN_BRUSH);
    dc.Clear();
    DrawUpdateBar(dc, wxRect(size), value, range, *wxBLACK, kRed, outline);
  }
  return bitmap.ConvertToImage();
}

TEST(UpdateBarTest, TheBarsColoursStandApartFromThePanel) {
  struct Case {
    wxColour a;
    wxColour b;
    double ratio;
  };
  const Case cases[] = {
      {*wxBLACK, *wxWHITE, 21.0}, {*wxWHITE, *wxBLACK, 21.0}, {kRed, kRed, 1.0},
      {*wxBLACK, kRed, 3.03},     {*wxWHITE, kRed, 6.92},     {kThemeBlue, kRed, 1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.a) + " on " + Describe(c.b));
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01);
  }
  EXPECT_DOUBLE_EQ(RelativeLuminance(*wxBLACK), 0.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(*wxWHITE), 1.0);
  EXPECT_GE(ContrastRatio(*wxBLACK, kRed), 3.0);
  EXPECT_GE(ContrastRatio(*wxWHITE, kRed), 3.0);
}

// Every pixel: white in the outline, black inside it up to the fill's end,
// red after.
TEST(UpdateBarTest, DrawsTheFillInsideAWhiteOutline) {
  struct Case {
    int value;
    int range;
    int outline;
    int filled;  // columns inside the outline
  };
  const wxSize size(400, 12);  // 398 columns inside a 1-pixel outline
  const Case cases[] = {
      {0, 100, 1, 0},    {1, 100, 1, 3},     {50, 100, 1, 199},
      {99, 100, 1, 394}, {100, 100, 1, 398}, {150, 100, 1, 398},
      {-5, 100, 1, 0},   {50, 200, 1, 99},   {1, 1000, 1, 0},
      {7, 0, 1, 0},      {50, 100, 2, 198},  {100, 100, 2, 396},
      {0, 100, 0, 0},    {100, 100, 0, 400}, {2000000000, 2100000000, 1, 379},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " of " << c.range << ", outline " << c.outline);
    const wxImage image = Draw(size, c.value, c.range, c.outline);
    int wrong = 0;
    for (int y = 0; y < size.y && wrong < 5; ++y) {
      for (int x = 0; x < size.x && wrong < 5; ++x) {
        const bool outline =
            x < c.outline || y < c.outline || x >= size.x - c.outline || y >= size.y - c.outline;
        const wxColour expected = outline ? *wxWHITE : x - c.outline < c.filled ? *wxBLACK : kRed;
        const wxColour actual = Pixel(image, x, y);
        if (actual != expected) {
          ++wrong;
          ADD_FAILURE() << "at " << x << "," << y << ": " << Describe(actual) << ", not "
                        << Describe(expected);
        }
      }
    }
  }
}

// A bar too small for its outline is all outline, and nothing is drawn
// outside its area.
TEST(UpdateBarTest, StaysInsideItsArea) {
  wxBitmap bitmap(wxSize(20, 10), 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxGREEN_BRUSH);
    dc.Clear();
    DrawUpdateBar(dc, wxRect(5, 3, 3, 4), 100, 100, *wxBLACK, kRed, 2);
  }
  const wxImage image = bitmap.ConvertToImage();
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 8 && y >= 3 && y < 7;
      EXPECT_EQ(Describe(Pixel(image, x, y)), Describe(inside ? *wxWHITE : *wxGREEN))
          << "at " << x << "," << y;
    }
  }
}

// Counts the repaints the bar asks for.
class CCountingBar : public CUpdateBar {
 public:
  using CUpdateBar::CUpdateBar;
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
    ++refreshes;
    CUpdateBar::Refresh(eraseBackground, rect);
  }
  int refreshes = 0;
};

TEST(UpdateBarTest, ClampsAndRepaintsOnlyOnAChange) {
  struct Step {
    enum { kValue, kRange } what;
    int argument;
    int value;
    int range;
    bool repaints;
  };
  const Step steps[] = {
      {Step::kValue, 0, 0, 100, false},     {Step::kValue, 40, 40, 100, true},
      {Step::kValue, 40, 40, 100, false},   {Step::kValue, 250, 100, 100, true},
      {Step::kValue, 101, 100, 100, false}, {Step::kValue, -3, 0, 100, true},
      {Step::kValue, -1, 0, 100, false},    {Step::kValue, 80, 80, 100, true},
      {Step::kRange, 100, 80, 100, false},  {Step::kRange, 200, 80, 200, true},
      {Step::kRange, 50, 50, 50, true},     {Step::kRange, -4, 0, 0, true},
      {Step::kValue, 9, 0, 0, false},
  };
  wxFrame frame(nullptr, wxID_ANY, "bar");
  auto* bar = new CCountingBar(&frame, wxID_ANY);
  ASSERT_EQ(bar->GetRange(), 100);
  ASSERT_EQ(bar->GetValue(), 0);
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << step++);
    const int before = bar->refreshes;
    if (s.what == Step::kValue) {
      bar->SetValue(s.argument);
    } else {
      bar->SetRange(s.argument);
    }
    EXPECT_EQ(bar->GetValue(), s.value);
    EXPECT_EQ(bar->GetRange(), s.range);
    EXPECT_EQ(bar->refreshes - before, s.repaints ? 1 : 0);
  }
}

// Counts the paints the toolkit delivers, before the bar's own handler.
class CPaintCountingBar : public CUpdateBar {
 public:
  explicit CPaintCountingBar(wxWindow* parent) : CUpdateBar(parent, wxID_ANY) {
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      ++paints;
      event.Skip();
    });
  }
  int paints = 0;
};

bool PaintedWithin(const CPaintCountingBar& bar, int paints) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (bar.paints < paints && std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
  return bar.paints >= paints;
}

// The bar on screen paints itself, and again after a new value.
TEST(UpdateBarTest, PaintsWhenShownAndWhenTheValueChanges) {
  wxFrame frame(nullptr, wxID_ANY, "bar");
  auto* bar = new CPaintCountingBar(&frame);
  frame.Fit();
  frame.Show();
  ASSERT_TRUE(PaintedWithin(*bar, 1));
  const int before = bar->paints;
  bar->SetValue(60);
  EXPECT_TRUE(PaintedWithin(*bar, before + 1));
}

// On the panel's red with the panel's white text, the bar takes the red and
// keeps its black; it takes no focus and draws no border of the toolkit's.
TEST(UpdateBarTest, SitsOnThePanelsColourWithItsOwnFill) {
  wxFrame frame(nullptr, wxID_ANY, "bar");
  auto* panel = new wxPanel(&frame);
  panel->SetBackgroundColour(kRed);
  panel->SetForegroundColour(*wxWHITE);
  auto* bar = new CUpdateBar(panel, wxID_ANY);
  EXPECT_EQ(Describe(bar->GetBackgroundColour()), Describe(kRed));
  EXPECT_EQ(Describe(bar->GetForegroundColour()), Describe(*wxBLACK));
  EXPECT_FALSE(bar->AcceptsFocus());
  EXPECT_EQ(bar->GetBorder(), wxBORDER_NONE);
  EXPECT_TRUE(bar->HasFlag(wxFULL_REPAINT_ON_RESIZE));
  EXPECT_EQ(bar->GetBestSize(), bar->FromDIP(wxSize(400, 12)));
  EXPECT_EQ(bar->GetSize(), bar->FromDIP(wxSize(400, 12)));

  auto* sized = new CUpdateBar(panel, wxID_ANY, 100, wxDefaultPosition, wxSize(120, 8));
  EXPECT_EQ(sized->GetSize(), wxSize(120, 8));
  EXPECT_EQ(sized->GetMinSize(), wxSize(120, 8));
}

// Builds the panel of a description given as text, read from the in-memory
// file system as the window's own is, with the bar's handler registered where
// the window loads its description.
class CDescribedPanel {
 public:
  CDescribedPanel(wxWindow* parent, const std::string& bar) {
    EXPECT_TRUE(Drovik::App::LoadWindowDescription());
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<resource version=\"2.3.0.1\" xmlns=\"http://www.wxwidgets.org/wxxrc\">"
        "<object class=\"wxPanel\" name=\"ID_BAR_TEST_PANEL\"><bg>#b31515</bg>" +
        bar + "</object></resource>";
    // Each description gets a name of its own, so that none is taken for one
    // already read.
    static int count = 0;
    file_ = wxString::Format("update-bar-test-%d.xrc", ++count);
    wxMemoryFSHandler::AddFile(file_, text.data(), text.size());
    loaded_ = wxXmlResource::Get()->Load("memory:" + file_);
    EXPECT_TRUE(loaded_);
    panel_ = wxXmlResource::Get()->LoadPanel(parent, "ID_BAR_TEST_PANEL");
  }
  ~CDescribedPanel() {
    if (loaded_) wxXmlResource::Get()->Unload("memory:" + file_);
    wxMemoryFSHandler::RemoveFile(file_);
  }

  wxPanel* Panel() const { return panel_; }

 private:
  wxString file_;
  bool loaded_ = false;
  wxPanel* panel_ = nullptr;
};

TEST(UpdateBarTest, TheDescriptionBuildsTheBar) {
  struct Case {
    const char* name;
    std::string bar;
    int value;
    int range;
    wxColour fill;
    wxColour back;
    wxSize size;
  };
  const Case cases[] = {
      {"the window's",
       "<object class=\"CUpdateBar\" name=\"ID_PROGRESS_BAR\"><size>400,12</size>"
       "<fg>#000000</fg><bg>#b31515</bg><value>0</value><range>100</range></object>",
       0, 100, *wxBLACK, kRed, wxSize(400, 12)},
      {"other colours, a gauge's style and a value beyond the range",
       "<object class=\"CUpdateBar\" name=\"ID_PROGRESS_BAR\"><size>300,20</size>"
       "<style>wxGA_HORIZONTAL|wxGA_SMOOTH</style><fg>#102030</fg><bg>#ffffff</bg>"
       "<value>250</value><range>200</range></object>",
       200, 200, wxColour("#102030"), *wxWHITE, wxSize(300, 20)},
      {"nothing but a name", "<object class=\"CUpdateBar\" name=\"ID_PROGRESS_BAR\"/>", 0, 100,
       *wxBLACK, kRed, wxSize(400, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxFrame frame(nullptr, wxID_ANY, "bar");
    CDescribedPanel described(&frame, c.bar);
    ASSERT_NE(described.Panel(), nullptr);
    wxWindow* found = described.Panel()->FindWindow(XRCID("ID_PROGRESS_BAR"));
    ASSERT_NE(found, nullptr);
    auto* bar = wxDynamicCast(found, CUpdateBar);
    ASSERT_NE(bar, nullptr) << found->GetClassInfo()->GetClassName();
    EXPECT_EQ(bar->GetValue(), c.value);
    EXPECT_EQ(bar->GetRange(), c.range);
    EXPECT_EQ(Describe(bar->GetForegroundColour()), Describe(c.fill));
    EXPECT_EQ(Describe(bar->GetBackgroundColour()), Describe(c.back));
    EXPECT_EQ(bar->GetSize(), bar->FromDIP(c.size));
    EXPECT_EQ(bar->GetBorder(), wxBORDER_NONE);
  }
}

}  // namespace
}  // namespace Drovik::Test
