#pragma once
// Placeholder: replaced by the real link to the meter.
class VornUSB {
public:
    VornUSB() = default;
    virtual ~VornUSB() = default;
};
