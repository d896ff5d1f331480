#include "ksv/KsvUnits.h"

namespace ksv {

namespace {

// A unit with no work of its own: its pair only keeps its load count.
template <const char* Name> class CountedUnit {
public:
    static void initialization() { count_.enter(); }
    static void finalization() { count_.leave(); }
    static constexpr rtl::UnitEntry entry() { return {Name, &initialization, &finalization}; }

private:
    static inline rtl::UnitLoadCount count_;
};

constexpr char kGeral[] = "Geral";
constexpr char kSobre[] = "Sobre";

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<kGeral>::entry(),
    CountedUnit<kSobre>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace ksv
