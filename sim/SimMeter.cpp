// Placeholder until the meter model lands.
#include "SimMeter.h"

namespace sim {
struct Bus::Impl {};
Bus::Bus() : m_impl(std::make_unique<Impl>()) {}
Bus& Bus::Instance() {
    static Bus bus;
    return bus;
}
void Bus::Reset() {}
} // namespace sim
