// Writes the program's icon for the desktop (scalable SVG and PNGs for the hicolor theme), from
// the same picture the window uses:  dls_export_icons OUTPUT_FOLDER
#include <cstdio>
#include <fstream>

#include <wx/image.h>
#include <wx/wx.h>

#include "images/Glyphs.h"
#include "images/SvgKit.h"

namespace {
class IconApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    wxApp::SetInstance(new IconApp);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    const std::string folder = argv[1];
    const std::string svg = art::Document(32, 32, art::Place(art::LogoMark("ic"), 0, 0, 0.8));
    std::ofstream(folder + "/dls.svg", std::ios::binary) << svg;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const wxImage png = art::Render(svg, wxSize(size, size)).ConvertToImage();
        png.SaveFile(wxString::Format("%s/dls-%d.png", folder, size), wxBITMAP_TYPE_PNG);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
