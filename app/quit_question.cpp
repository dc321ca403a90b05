/*
 * Builds the modal question shown before quitting during an update: a warning icon beside the
 * wrapped question, with two buttons under it. Each button ends the dialog with its own ID, which
 * ShowModal returns as the answer. The affirmative and escape IDs both point at keeping the
 * update, so stopping takes a click on its own button.
 */
#include "app/quit_question.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "midi/product_names.h"

namespace {

constexpr const char* kQuestion =
    "Stop the update? The drum stays in update mode without a working OS until an update "
    "completes; you can run this program again to finish it.";

}  // namespace

CQuitQuestion::CQuitQuestion(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Drovik::kToolTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* text = new wxStaticText(this, wxID_ANY, kQuestion);
  // Wrapped at a fixed width scaled for the display, so the fitted dialog stays narrow instead of
  // growing to one long line.
  text->Wrap(FromDIP(360));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(this, wxID_ANY,
                              wxArtProvider::GetBitmapBundle(wxART_WARNING, wxART_MESSAGE_BOX)),
           0, wxALL, FromDIP(10));
  // The text takes the row's spare width and has no left border, since the icon's border already
  // separates them.
  row->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, FromDIP(10));

  auto* stop = new wxButton(this, ID_STOP_AND_QUIT, "Stop and Quit");
  auto* keep = new wxButton(this, ID_KEEP_UPDATING, "Keep Updating");
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(stop, 0, wxALL, FromDIP(5));
  buttons->Add(keep, 0, wxALL, FromDIP(5));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 1, wxGROW);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, FromDIP(5));
  SetSizerAndFit(top);

  // Enter, Escape and the close box all keep the update going.
  keep->SetDefault();
  keep->SetFocus();
  SetAffirmativeId(ID_KEEP_UPDATING);
  SetEscapeId(ID_KEEP_UPDATING);
  // Each button ends the modal loop with its own ID, so ShowModal returns exactly one of the two
  // answers.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(ID_STOP_AND_QUIT); }, ID_STOP_AND_QUIT);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(ID_KEEP_UPDATING); }, ID_KEEP_UPDATING);
  CentreOnParent();
}
