#pragma once

// Every command of the command line, one file each. A new command: a file that defines its
// Command, a line here and one in AllCommands (CommandLine.cpp).

#include <string>
#include <vector>

#include "cli/CommandLine.h"

extern const Command kExportCsvCommand;
extern const Command kExportReportCommand;
extern const Command kSummaryCommand;
extern const Command kEndUsesCommand;
extern const Command kSupplyCurveCommand;
extern const Command kVersionCommand;
extern const Command kHelpCommand;

// In the order the usage text lists them.
const std::vector<const Command*>& AllCommands();

// The statistics of every record as a text table (--summary): one row per record with a header
// row, columns padded with blanks, lines ending in a line feed, control characters of titles
// shown escaped so that none reaches the terminal.
std::string FormatSummary(const std::vector<Storage>& records);

// The PDF report the program writes for --export-report.
ReportWriter PdfReportWriter();
