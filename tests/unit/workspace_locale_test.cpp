/*
 * Checks that workspace files and CSV exports are written, and workspace files read back, with
 * full stops while the C library itself prints decimal commas. The test enters such a locale
 * through a guard object, formats one record both ways, and parses the workspace text again to
 * compare values; where no such locale is installed it is skipped.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "data/CsvExport.h"
#include "data/WorkspaceFile.h"

namespace {

// Switches the C library to a locale with a decimal comma, as the GUI library does at start-up
// on many desktops, and back again.
class CommaLocale {
  public:
    // The name is copied into a string because later setlocale calls may overwrite the buffer it
    // points to.
    CommaLocale() : m_saved(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                char buf[16];
                // A locale can load and still print 1.5, so the printed text decides.
                std::snprintf(buf, sizeof buf, "%.1f", 1.5);
                m_active = std::string(buf) == "1,5";
                if (m_active) return;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool Active() const { return m_active; }

  private:
    std::string m_saved;
    bool m_active = false;
};

TEST(WorkspaceLocale, FilesKeepFullStopsUnderACommaLocale) {
    CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";

    Storage r("12/05/2009 9:03:41", 500, 1, false);
    r.SetTitle("T");
    r.SetPressureUnit('b');
    r.AddSample(0.5f, 12.4f, 1.234f, 0.104f);
    const std::string text = FormatWorkspace({r});
    EXPECT_NE(text.find("\r\n0.500000 12.400000 1.234000 0.104000\r\n"), std::string::npos) << text;
    const WorkspaceReadResult back = ParseWorkspace(text);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.records[0].GetSample(0).flow, 12.4f);
    EXPECT_EQ(back.records[0].GetSample(0).pressure, 1.234f);

    const std::string csv = FormatCsv("a.csv", r);
    EXPECT_NE(csv.find("\r\n0.50,12,0,1.23\r\n"), std::string::npos) << csv;
}

} // namespace
