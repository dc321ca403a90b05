#include "app/xrc_panel.h"

wxIMPLEMENT_DYNAMIC_CLASS(myXRCPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(myXRCPanel, wxPanel)
wxEND_EVENT_TABLE()
    // clang-format on
