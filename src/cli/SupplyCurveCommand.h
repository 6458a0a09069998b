#pragma once

#include <ostream>
#include <string>

struct SupplyCurveArguments {
    std::string workspace;
    std::string record;   // 1-based, as given; empty: the first record with flow
    std::string residual; // as given; empty: 1.4 bar or 20 psi by the record's unit
};

// dls --supply-curve: the supply curve of one record as key=value lines on out. Returns the
// exit status: 0 done, 1 failed (a damaged file, no such record, bad numbers, no fit) with the
// message on err and nothing on out.
int RunSupplyCurveCommand(const SupplyCurveArguments& args, std::ostream& out, std::ostream& err);
