/*
 * Fits the supply curve of one record and prints the result as key=value lines. The number
 * arguments are checked before the workspace is read, then the record is chosen, then the residual
 * pressure gets its default from that record's unit, and last comes the fit. Each failure returns
 * before the first output line is written.
 */
#include "cli/SupplyCurveCommand.h"

#include <cmath>

#include "analysis/EventStatistics.h"
#include "analysis/SupplyCurve.h"
#include "cli/CommandWorkspace.h"
#include "cli/Commands.h"

namespace {

// Far above any water supply in bar or psi, and still printable as a plain number.
constexpr double kMaxResidual = 100000;

bool HasFlow(const Storage& record) {
    // Infinity is above 0 as well, so the finite test is needed; NaN already fails the comparison.
    for (float q : record.MeasuredFlow())
        if (q > 0 && std::isfinite(q)) return true;
    return false;
}

} // namespace

int RunSupplyCurveCommand(const SupplyCurveArguments& args, std::ostream& out, std::ostream& err) {
    // 0 means that no record was asked for. ParseCommandCount accepts only 1 and up, so a given
    // number cannot be mistaken for it.
    int number = 0;
    if (!args.record.empty() && !ParseCommandCount(args.record, number)) {
        err << "dls: --record wants a record number from 1, not \"" << TerminalText(args.record)
            << "\"\n";
        return 1;
    }
    double residual = 0;
    if (!args.residual.empty() &&
        (!ParseCommandAmount(args.residual, residual) || residual > kMaxResidual)) {
        err << "dls: --residual wants a pressure from 0 to " << kMaxResidual << ", not \""
            << TerminalText(args.residual) << "\"\n";
        return 1;
    }
    std::vector<Storage> records;
    if (!ReadCommandWorkspace(args.workspace, records, err)) return 1;
    // The test for a positive number comes before the cast to the unsigned size.
    if (number > 0 && static_cast<std::size_t>(number) > records.size()) {
        err << "dls: " << args.workspace << " has no record " << number << " (it holds "
            << records.size() << ")\n";
        return 1;
    }
    // The loop ends as soon as number is set, so the first record with flow wins. A record asked
    // for by number skips this search, and whether it can be fitted is left to FitSupplyCurve.
    for (std::size_t i = 0; number == 0 && i < records.size(); ++i)
        if (HasFlow(records[i])) number = static_cast<int>(i) + 1;
    if (number == 0) {
        err << "dls: " << args.workspace << " has no record with flow\n";
        return 1;
    }
    const Storage& record = records[static_cast<std::size_t>(number) - 1];
    // The default can be set only now, as it depends on the chosen record's pressure unit. An
    // explicit 0 is kept, because the test is on the argument's text and not on its value.
    if (args.residual.empty()) residual = DefaultResidualPressure(record.GetPressureUnit());
    const SupplyFit fit = FitSupplyCurve(record, residual);
    if (!fit.ok) {
        err << "dls: record " << number << ": " << fit.problem << "\n";
        return 1;
    }
    // Pressures are in the record's own unit, which the last line names.
    out << "static_pressure=" << FixedText(fit.staticPressure, 3) << "\n"
        << "residual_pressure=" << FixedText(fit.residualPressure, 3) << "\n"
        << "flow_at_residual=" << FixedText(fit.flowAtResidual, 2) << "\n"
        << "pressure_drop_percent=" << FixedText(fit.pressureDropPercent, 1) << "\n"
        << "r_squared=" << FixedText(fit.rSquared, 4) << "\n"
        << "unit=" << StatisticsPressureUnit(record.GetPressureUnit()) << "\n";
    return 0;
}

const Command kSupplyCurveCommand = {
    CommandLine::Kind::SupplyCurve,
    "--supply-curve",
    nullptr,
    {{"FILE.kvo"}},
    {{"--record", "N", "the record, from 1 (default: the first record with flow)"},
     {"--residual", "P", "the residual pressure (default 1.4 bar or 20 psi)"}},
    "static pressure and the flow at a residual pressure, as key=value lines",
    [](const CommandLine& c, const CommandContext& ctx) {
        return RunSupplyCurveCommand(
            {c.input, c.Option("--record").value_or(""), c.Option("--residual").value_or("")},
            ctx.out, ctx.err);
    }};
