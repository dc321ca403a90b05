// The window's progress bar, drawn by the program so that it looks the same
// under any theme: the themes draw a gauge in their own colours, which can all
// but vanish on the panel's red.
#pragma once

#include <wx/control.h>
#include <wx/xrc/xmlres.h>

class wxDC;

// Paints the bar into the area: the background everywhere, the fill from the
// left over value/range of the width inside the outline, and a white outline of
// outlineWidth pixels around the whole area, last, so that it shows at 0 % and
// at 100 % alike. A range of 0 or less paints no fill.
void DrawUpdateBar(wxDC& dc, const wxRect& area, int value, int range, const wxColour& fill,
                   const wxColour& back, int outlineWidth);

// A horizontal bar with a gauge's value and range. The foreground colour is the
// fill (black unless set); the background is the parent's when it has one of
// its own, as the bar sits on the panel.
class CUpdateBar : public wxControl {
 public:
  CUpdateBar() = default;
  CUpdateBar(wxWindow* parent, wxWindowID id, int range = 100,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             const wxString& name = "updateBar");

  bool Create(wxWindow* parent, wxWindowID id, int range = 100,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              const wxString& name = "updateBar");

  // Clamped to 0..range.
  void SetValue(int value);
  int GetValue() const { return value_; }
  // Less than 0 counts as 0; the value is clamped again to the new range.
  void SetRange(int range);
  int GetRange() const { return range_; }

  bool AcceptsFocus() const override { return false; }
  bool ShouldInheritColours() const override { return true; }
  void InheritAttributes() override;
  wxVisualAttributes GetDefaultAttributes() const override;

 protected:
  wxSize DoGetBestClientSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);

  int value_ = 0;
  int range_ = 100;

  wxDECLARE_DYNAMIC_CLASS(CUpdateBar);
};

// Builds <object class="CUpdateBar"> with the usual size, pos, fg, bg, value and
// range; a style is ignored, the bar having none of its own.
class CUpdateBarXmlHandler : public wxXmlResourceHandler {
 public:
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CUpdateBarXmlHandler);
};
