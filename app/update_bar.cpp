/*
 * Draws and hosts the self-painted progress bar. DrawUpdateBar paints three layers in turn:
 * background, proportional fill and white outline. CUpdateBar keeps its value and range clamped,
 * repaints only when one changes, and hands its colours to that function from OnPaint. The XML
 * handler builds the bar from a window description through the two-step Create path.
 */
#include "app/update_bar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CUpdateBar, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(CUpdateBarXmlHandler, wxXmlResourceHandler);

void DrawUpdateBar(wxDC& dc, const wxRect& area, int value, int range, const wxColour& fill,
                   const wxColour& back, int outlineWidth) {
  // Filled rectangles without a pen cover exactly the pixels they name, where
  // a pen's line would straddle them.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(back));
  dc.DrawRectangle(area);

  const int outline = std::max(0, outlineWidth);
  wxRect inner = area;
  // The fill is confined inside the outline, so the outline drawn afterwards never covers any of
  // it.
  inner.Deflate(outline);
  if (range > 0 && value > 0 && inner.width > 0 && inner.height > 0) {
    // The product of a large range and a wide bar overflows an int.
    const long long done = std::min(value, range);
    // Rounded down: value 30, range 120 and an inner width of 398 give 30*398/120 = 99 pixels; a
    // value above the range fills the whole width.
    const int width = static_cast<int>(done * inner.width / range);
    if (width > 0) {
      dc.SetBrush(wxBrush(fill));
      dc.DrawRectangle(inner.x, inner.y, width, inner.height);
    }
  }

  if (outline == 0) return;
  dc.SetBrush(*wxWHITE_BRUSH);
  // On an area thinner than the outline, the bands are clamped so they never reach past the area.
  const int across = std::min(outline, area.height);
  const int down = std::min(outline, area.width);
  dc.DrawRectangle(area.x, area.y, area.width, across);
  // GetBottom is the last row inside the area, so +1 - across starts the band at its last across
  // rows.
  dc.DrawRectangle(area.x, area.GetBottom() + 1 - across, area.width, across);
  dc.DrawRectangle(area.x, area.y, down, area.height);
  dc.DrawRectangle(area.GetRight() + 1 - down, area.y, down, area.height);
}

CUpdateBar::CUpdateBar(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                       const wxSize& size, const wxString& name) {
  Create(parent, id, range, pos, size, name);
}

bool CUpdateBar::Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos,
                        const wxSize& size, const wxString& name) {
  // Every pixel is painted here, so the toolkit need not erase first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // With no border of its own, the drawn outline is the bar's only frame; every resize repaints
  // because the fill width depends on the whole width.
  if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
                         wxDefaultValidator, name)) {
    return false;
  }
  range_ = std::max(0, range);
  value_ = 0;
  Bind(wxEVT_PAINT, &CUpdateBar::OnPaint, this);
  SetInitialSize(size);
  return true;
}

void CUpdateBar::SetValue(int value) {
  const int clamped = std::clamp(value, 0, range_);
  // An unchanged value repaints nothing, so repeated progress calls with the same value cost no
  // drawing.
  if (clamped == value_) return;
  value_ = clamped;
  Refresh();
}

void CUpdateBar::SetRange(int range) {
  range = std::max(0, range);
  if (range == range_) return;
  range_ = range;
  // A shrinking range pulls the value down with it: a value of 80 becomes 50 when the range drops
  // to 50.
  value_ = std::min(value_, range_);
  Refresh();
}

// The panel's colour is the bar's background; its text colour is no fill.
void CUpdateBar::InheritAttributes() {
  const wxWindow* parent = GetParent();
  // A colour set on the bar itself, or a parent whose background is not marked for inheriting,
  // leaves the bar's own background.
  if (parent == nullptr || UseBgCol() || !parent->InheritsBackgroundColour()) return;
  SetBackgroundColour(parent->GetBackgroundColour());
}

wxVisualAttributes CUpdateBar::GetDefaultAttributes() const {
  wxVisualAttributes attributes = wxControl::GetDefaultAttributes();
  attributes.colFg = *wxBLACK;
  attributes.colBg = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  return attributes;
}

wxSize CUpdateBar::DoGetBestClientSize() const {
  // 400 by 12 device-independent pixels, scaled to the display.
  return FromDIP(wxSize(400, 12));
}

void CUpdateBar::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // The outline is one pixel at standard resolution, scaled with the display.
  DrawUpdateBar(dc, GetClientRect(), value_, range_, GetForegroundColour(), GetBackgroundColour(),
                FromDIP(1));
}

wxObject* CUpdateBarXmlHandler::DoCreateResource() {
  XRC_MAKE_INSTANCE(bar, CUpdateBar)
  bar->Create(m_parentAsWindow, GetID(), static_cast<int>(GetLong("range", 100)), GetPosition(),
              GetSize(), GetName());
  // Set after Create so that it is clamped to the range just read; missing attributes give range
  // 100 and value 0.
  bar->SetValue(static_cast<int>(GetLong("value", 0)));
  SetupWindow(bar);
  return bar;
}

bool CUpdateBarXmlHandler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, "CUpdateBar");
}
