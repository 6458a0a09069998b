// The PDF report and the all-records CSV from the menus, checked through poppler, and the
// workspace named on the command line.
#include "GuiTest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/filename.h>
#include <wx/menu.h>

#include "app/MainFrame.h"
#include "app/RecordListView.h"
#include "data/WorkspaceFile.h"

namespace {

// Standard output of a shell command.
std::string Output(const wxString& command) {
    // Gives an empty string if the command cannot be started, and the exit status is not looked
    // at. A missing tool therefore shows up as a failed text or page check in the caller.
    std::string text;
    if (FILE* pipe = popen(command.utf8_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output or on an error, and either ends the loop.
        // Appending by length keeps short reads and zero bytes intact.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// The page count pdfinfo reports, -1 when it reports none.
int Pages(const std::string& info) {
    // The 6 is the length of "Pages:". atoi then skips the blanks that pdfinfo puts before the
    // number and stops at the end of the line.
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Runs the exports from the menus into the test's folder and reads the files back with outside
// tools, so the checks rest on the finished file and not on the code that wrote it.
class ReportTest : public FolderFrameTest {
  protected:
    // One minute at one sample a second, with times from 1 to 60. Only the flow depends on the
    // peak; pressure ends at 2.00 and volume at 15.00 in every record, and the PDF and CSV checks
    // count on those figures.
    void AddRecord(const std::string& title, const std::string& info, float peak) {
        Storage r("12/05/2009 9:03:41", 1000, 1, false);
        r.SetTitle(title);
        r.SetInfo(info);
        r.SetPressureUnit('b');
        r.SetSerialNumber(4711);
        for (int k = 1; k <= 60; ++k) {
            // A triangle: the flow climbs to the peak at k = 30 and falls back to 0 at k = 60.
            // With a peak of 40 it is 20 at k = 15.
            const float flow = k < 30 ? peak * k / 30.0f : peak * (60 - k) / 30.0f;
            r.AddSample(float(k), flow, 1.0f + k / 60.0f, 0.25f * k);
        }
        frame->Model().Append(r);
    }
    // Adds to the selection without clearing other rows, which is enough where a test clicks once
    // in a fresh window.
    void Click(long row) {
        frame->m_list->Focus(row);
        frame->m_list->Select(row);
    }
    // Each label is followed by a bar, so a search with the bar at its end cannot match a longer
    // label that merely begins the same way. The labels keep their & mnemonics, as in "E&xit".
    wxString Labels(int menu) {
        wxString all;
        for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(menu)->GetMenuItems())
            all += item->GetItemLabel() + "|";
        return all;
    }
};

TEST_F(ReportTest, NewItemsComeLastInTheirMenus) {
    EXPECT_TRUE(Labels(0).EndsWith("E&xit|Export Report (PDF)...|Recent Workspaces|")) << Labels(0);
    // Other additions share the Data menu; the older items all come first.
    const wxString data = Labels(2);
    const int filter = data.Find("Filter Settings|"),
              all = data.Find("Export All Records to CSV...|");
    EXPECT_NE(all, wxNOT_FOUND) << data;
    EXPECT_LT(filter, all) << data;
}

TEST_F(ReportTest, TheSelectedRecordsReportReadsBackThroughPoppler) {
    AddRecord("First run", "", 20.0f);
    // Too long for one line of the page, so its last words can only be found if the text is
    // wrapped and not cut off.
    const std::string longNotes =
        "Pump test on line three after the valve was replaced; the flow was throttled twice "
        "while the pressure settled, then opened fully until the tank ran dry at the end.";
    AddRecord("Second run", longNotes, 40.0f);
    // Gives the workspace its name, which the report has to print as "job.kvo".
    frame->Model().MarkSaved(In("job.kvo").utf8_string());
    Click(1);
    // The chosen name has no extension. The file is looked for as report.pdf, so the export has to
    // add the ending.
    wxTEST_DIALOG(SendMenu(frame, ID_EXPORT_REPORT), ExpectFileDialog(In("report")));
    const wxString pdf = In("report.pdf");
    ASSERT_TRUE(wxFileExists(pdf));
    EXPECT_TRUE(testlog::Errors().empty());

    const std::string info = Output("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Pages(info), 2) << info; // the record's page and the end uses' page
    // A4 in landscape, in points: 297 mm is 841.89 and 210 mm is 595.276.
    EXPECT_NE(info.find("841.89 x 595.276 pts"), std::string::npos) << info;

    // The -layout option keeps words that stand side by side on one line, and the final dash sends
    // the text to standard output.
    const std::string text = Output("pdftotext -layout '" + pdf + "' -");
    // The figures come from AddRecord: 15.00 L is the last volume and 40.00 L/min the peak of the
    // second record.
    for (const char* expected :
         {"Second run", "tank ran dry", "12/05/2009 9:03:41", "4711", "15.00 L", "40.00 L/min",
          "job.kvo", "Page 1 of 2", "End uses", "Page 2 of 2"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // With a row selected, the report must leave out the other record.
    EXPECT_EQ(text.find("First run"), std::string::npos);

    // The flow curve is drawn in the window's blue, across the middle of the page.
    ASSERT_EQ(
        system(("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + In("page") + "'").utf8_str()),
        0);
    // The -singlefile option renders one page and adds no page number to the file name, so the
    // picture is page.png.
    wxImage page;
    ASSERT_TRUE(page.LoadFile(In("page.png"), wxBITMAP_TYPE_PNG));
    // The bounds start the wrong way round, so the first blue pixel sets both. With no blue pixel
    // at all, the difference is negative and the width check fails.
    int blue = 0, minX = page.GetWidth(), maxX = 0;
    for (int y = 0; y < page.GetHeight(); ++y)
        for (int x = 0; x < page.GetWidth(); ++x)
            if (page.GetBlue(x, y) > 180 && page.GetRed(x, y) < 120 && page.GetGreen(x, y) < 120) {
                ++blue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GT(blue, 100);
    // At 50 dots per inch the page is about 585 pixels wide, so the curve must span more than
    // roughly 292 of them.
    EXPECT_GT(maxX - minX, page.GetWidth() / 2);
}

// Every word poppler finds on the pages, with its box in points.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};
// Picks the words out of the XML that pdftotext -bbox prints, by plain text search. The page size
// comes from the first page, and the words of all pages are returned in one list.
std::vector<Word> Words(const std::string& bbox, double& pageWidth, double& pageHeight) {
    std::vector<Word> words;
    // Finds the key at or after the given position and reads the number behind it; atof stops at
    // the closing quote. A missing key gives 0.0, so broken output leads to a failed check and not
    // to a crash.
    const auto number = [&bbox](size_t from, const char* key) {
        const size_t at = bbox.find(key, from);
        return at == std::string::npos ? 0.0 : std::atof(bbox.c_str() + at + std::strlen(key));
    };
    pageWidth = number(0, "<page width=\"");
    pageHeight = number(0, "height=\"");
    // Stepping one character on keeps find from returning the same word for ever.
    for (size_t at = 0; (at = bbox.find("<word ", at)) != std::string::npos; ++at) {
        // The word is what stands between the end of the opening tag and the closing tag. Markup
        // escapes such as &amp; stay as they are.
        const size_t open = bbox.find('>', at), close = bbox.find("</word>", at);
        words.push_back({number(at, "xMin=\""), number(at, "yMin=\""), number(at, "xMax=\""),
                         number(at, "yMax=\""), bbox.substr(open + 1, close - open - 1)});
    }
    return words;
}

// A night-long flow: a leak line and a supply curve it cannot give, both long values. Every
// text on the page lies inside the page's 15 mm margins, the long ones wrapped.
TEST_F(ReportTest, EveryTextStaysInsideThePage) {
    Storage night("13/05/2009 0:00:00", 60000, 1, false);
    night.SetTitle("Night");
    // Two hours at one sample a minute. The flow stays at 2 and the volume grows by 2 each minute,
    // to 240 at the end; as the flow is never 0, the report has to say that it never stopped.
    night.SetPressureUnit('b');
    for (int i = 1; i <= 120; ++i)
        night.AddSample(float(60 * i), 2, 3, 2.0f * i);
    frame->Model().Append(night);
    frame->Model().MarkSaved(In("night.kvo").utf8_string());
    Click(0);
    wxTEST_DIALOG(SendMenu(frame, ID_EXPORT_REPORT), ExpectFileDialog(In("night.pdf")));
    const wxString pdf = In("night.pdf");
    ASSERT_TRUE(wxFileExists(pdf));
    double width = 0, height = 0;
    const std::vector<Word> words = Words(Output("pdftotext -bbox '" + pdf + "' -"), width, height);
    // Has to stop the test here: without any output the width is 0 and the word list empty, and
    // the loop below would pass without checking anything.
    ASSERT_NEAR(width, 841.89, 0.1);
    std::string all;
    for (const Word& w : words) {
        // Joined with single spaces, so that a phrase is found even where the page breaks it over
        // two lines.
        all += w.text + " ";
        // 15 mm is 15 / 25.4 × 72 = 42.52 points. Half a point is taken off as tolerance, so a
        // word may start from 42.02.
        const double margin = 15 / 25.4 * 72 - 0.5;
        EXPECT_GE(w.xMin, margin) << w.text;
        EXPECT_LE(w.xMax, width - margin) << w.text;
        EXPECT_GE(w.yMin, margin) << w.text;
        EXPECT_LE(w.yMax, height - margin) << w.text;
    }
    for (const char* expected : {"Flow never stopped", "possible leak", "supply curve needs"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST_F(ReportTest, AllRecordsMakeOnePageEach) {
    AddRecord("First run", "", 20.0f);
    AddRecord("Second run", "", 40.0f);
    AddRecord("Third run", "", 10.0f);
    // Nothing selected: the report covers every record.
    wxTEST_DIALOG(SendMenu(frame, ID_EXPORT_REPORT), ExpectFileDialog(In("all.pdf")));
    const std::string info = Output("pdfinfo '" + In("all.pdf") + "'");
    EXPECT_EQ(Pages(info), 4) << info; // and the end uses' page
    const std::string text = Output("pdftotext '" + In("all.pdf") + "' -");
    // The last entry shows that the footer counts the page of end uses too, three records plus
    // one.
    for (const char* expected : {"First run", "Second run", "Third run", "Page 4 of 4"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(ReportTest, AllRecordsInOneCsvFromTheDataMenu) {
    AddRecord("First run", "", 20.0f);
    AddRecord("Second run", "", 40.0f);
    wxTEST_DIALOG(SendMenu(frame, ID_EXPORT_ALL_CSV), ExpectFileDialog(In("all")));
    // Here too the dialog gives a name without an extension, and the export has to add .csv.
    const std::string csv = ReadFile(In("all.csv"));
    size_t rows = 0;
    // Counts line ends and steps over both characters of each one.
    for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2)
        ++rows;
    // One header line for the whole file and 60 lines for each of the two records, so the second
    // record must not bring a header of its own.
    EXPECT_EQ(rows, 1u + 60u + 60u);
    // The last sample of the second record. The start 12/05/2009 is read day first and becomes
    // 2009-05-12, and 60 s after 09:03:41 is 09:04:41. Flow 0.00, pressure 2.00 and volume 15.00
    // are the values at k = 60.
    EXPECT_NE(csv.find("Second run,2009-05-12T09:03:41,60.00,2009-05-12T09:04:41,0.00,2.00,15.00"),
              std::string::npos);
}

TEST_F(ReportTest, TheCommandLineOpensAWorkspaceOrSaysWhyNot) {
    AddRecord("Saved", "", 20.0f);
    ASSERT_TRUE(WriteWorkspaceFile(std::string(In("job.kvo").fn_str()), frame->Records(), nullptr));
    // Empties the window, so that a record found later can only have come from the file.
    frame->Model().Replace({}, true);

    // A path that does not exist gives one logged error and leaves the window without records. The
    // good file is opened in the same window afterwards, so a failure must not stand in the way of
    // the next try.
    frame->OpenFromCommandLine(std::string(In("missing.kvo").fn_str()));
    ASSERT_EQ(testlog::Errors().size(), 1u);
    EXPECT_EQ(testlog::Errors()[0], "Cannot open File for Reading");
    EXPECT_TRUE(frame->Records().empty());

    frame->OpenFromCommandLine(std::string(In("job.kvo").fn_str()));
    ASSERT_EQ(frame->Records().size(), 1u);
    EXPECT_EQ(frame->Records()[0].GetTitle(), "Saved");
    // The title bar shows the file name without its folder.
    EXPECT_EQ(frame->GetTitle(), "job.kvo");
}

} // namespace
