// --summary FILE.kvo: the statistics of every record as a table on standard output.
#include <algorithm>
#include <cstdio>

#include "analysis/ReportStatistics.h"
#include "cli/CommandWorkspace.h"
#include "cli/Commands.h"
#include "data/TextEncoding.h"

namespace {

// Columns measured in characters, not bytes.
std::size_t Width(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). C3 A9, one accented
    // letter, counts 1 for C3 and 0 for A9, so the width is 1.
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

int Run(const CommandLine& c, const CommandContext& ctx) {
    std::vector<Storage> records;
    if (!ReadCommandWorkspace(c.input, records, ctx.err)) return 1;
    ctx.out << FormatSummary(records);
    return 0;
}

} // namespace

const Command kSummaryCommand = {CommandLine::Kind::Summary,
                                 "--summary",
                                 nullptr,
                                 {{"FILE.kvo"}},
                                 {},
                                 "the statistics of every record as a table",
                                 Run};

std::string FormatSummary(const std::vector<Storage>& records) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"#", "Title", "Start"};
    // The statistics of an empty record are taken for their labels alone, so the header is
    // complete even when the workspace holds no records.
    for (const ReportItem& item : ReportStatistics(Storage("", 0, 1, false)))
        header.push_back(item.label);
    rows.push_back(header);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Records are numbered from 1, as --record of the supply curve counts them. Texts become
        // UTF-8 before escaping, because TerminalText looks for UTF-8 sequences.
        std::vector<std::string> row = {std::to_string(i + 1),
                                        TerminalText(TextAsUtf8(records[i].GetTitle())),
                                        TerminalText(TextAsUtf8(records[i].GetStartDateTime()))};
        for (ReportItem& item : ReportStatistics(records[i]))
            row.push_back(std::move(item.value));
        rows.push_back(std::move(row));
    }
    // One width per header column. The loops index it by the cells of each row, so no record may
    // yield more statistics than the empty one did for the header.
    std::vector<std::size_t> widths(header.size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // Pads to the column's width plus two blanks: a 2-character cell in a column of 5 gets
            // 5 blanks. The last cell gets none, so lines have no trailing blanks.
            if (c + 1 < row.size()) line.append(widths[c] - Width(row[c]) + 2, ' ');
        }
        text += line + "\n";
    }
    return text;
}
