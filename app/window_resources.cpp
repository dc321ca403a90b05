/*
 * Serves the main window's description and the program icons from files built into the program.
 * The description and logo are copied once into the toolkit's in-memory file system and loaded as
 * a resource. The bar's XML handler is registered before that load, so its objects can be built.
 * Icons are decoded straight from memory.
 */
#include "app/window_resources.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/xrc/xmlres.h>

#include <cstring>

#include "app/embedded_files.h"
#include "app/update_bar.h"

namespace Drovik::App {
namespace {

// The description names the logo relative to its own place in this folder.
const char kFolder[] = "memory:drovik-window/";
const char kDescription[] = "main_window.xrc";
const char kLogo[] = "logo.png";
const char kIconPrefix[] = "icons/";

// Linear search by exact name; null when no embedded file has it.
const CEmbeddedFile* Find(const char* name) {
  for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
    if (std::strcmp(kEmbeddedFiles[i].name, name) == 0) return &kEmbeddedFiles[i];
  }
  return nullptr;
}

template <class Handler>
void AddImageHandler(wxBitmapType type) {
  // A handler is added only when its type has none, so both entry points can call this without
  // stacking duplicates.
  if (wxImage::FindHandler(type) == nullptr) wxImage::AddHandler(new Handler);
}

void AddImageHandlers() {
  AddImageHandler<wxXPMHandler>(wxBITMAP_TYPE_XPM);
  AddImageHandler<wxJPEGHandler>(wxBITMAP_TYPE_JPEG);
  AddImageHandler<wxPNGHandler>(wxBITMAP_TYPE_PNG);
}

// The memory file system complains about a file added twice, so each file
// goes in once per run.
bool RegisterAndLoad() {
  wxXmlResource::Get()->InitAllHandlers();
  wxXmlResource::Get()->AddHandler(new CUpdateBarXmlHandler);
  AddImageHandlers();
  if (!wxFileSystem::HasHandlerForPath(wxString(kFolder) + kDescription)) {
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
  }
  for (const char* name : {kDescription, kLogo}) {
    const CEmbeddedFile* file = Find(name);
    // A missing embedded file fails the whole load before anything is read as a resource.
    if (file == nullptr) return false;
    wxMemoryFSHandler::AddFile(wxString("drovik-window/") + name, file->data, file->size);
  }
  return wxXmlResource::Get()->Load(wxString(kFolder) + kDescription);
}

}  // namespace

bool LoadWindowDescription() {
  // The function-local static runs the registration once; later calls return that first result,
  // failure included.
  static const bool loaded = RegisterAndLoad();
  return loaded;
}

wxIconBundle ProgramIcons() {
  AddImageHandlers();
  wxIconBundle icons;
  for (size_t i = 0; i < kEmbeddedFileCount; ++i) {
    const CEmbeddedFile& file = kEmbeddedFiles[i];
    // Only names under the icon prefix become icons; each is decoded as PNG and skipped if it does
    // not decode.
    if (std::strncmp(file.name, kIconPrefix, std::strlen(kIconPrefix)) != 0) continue;
    wxMemoryInputStream stream(file.data, file.size);
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (!image.IsOk()) continue;
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    icons.AddIcon(icon);
  }
  return icons;
}

}  // namespace Drovik::App
