#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// What every package file carries for the run-time: its kind, the packages it requires in their
// stored order, the units it contains, and the table of initialisation and finalisation pairs of
// every unit it uses, in dependency order. A package file exports, by these plain names:
//
//   extern "C" const rtl::PackageInfo* GetPackageInfoTable();
//   extern "C" void Initialize();   // rtl::InitializeUnits(table)
//   extern "C" void Finalize();     // rtl::FinalizeUnits(table)
//
// Mapping a package file runs none of its unit code: units start in Initialize, through the table.

namespace rtl {

enum PackageFlags : std::uint32_t {
    pfRunOnly = 0x1,       // used at run time only
    pfNeverBuild = 0x2,    // never rebuilt on demand
    pfPackageModule = 0x4, // a package, not an application
};

// One unit of a unit table: its name and its pair of routines, all in the package file's own
// static data.
struct UnitEntry {
    const char* name;
    void (*initialization)();
    void (*finalization)();
};

// A package file's information, in its own static data: the spans stay valid while the file is
// mapped, and the loader never unmaps a package file.
struct PackageInfo {
    std::uint32_t flags;
    std::span<const char* const> requires_; // package names, in stored order
    std::span<const char* const> contains;  // unit names, in stored order
    std::span<const UnitEntry> units;       // dependency order; each unit's pair keeps its count
};

// The load count of one unit. Only the first initialisation and the finalisation that balances it
// do the unit's work; every other call only counts.
class UnitLoadCount {
public:
    // Counts down; true when this is the first initialisation.
    bool enter() { return count_-- == 0; }
    // Counts up; true when this balances the first initialisation.
    bool leave() { return ++count_ == 0; }
    int value() const { return count_; }

private:
    int count_ = 0;
};

// A package's unit table lists every unit it uses, its required packages' units first: each
// package exposes its own units (`<package>::Units()`), and a table is their join in dependency
// order. Listing a unit twice is harmless: its pair counts.
std::vector<UnitEntry> JoinUnitTables(std::initializer_list<std::span<const UnitEntry>> tables);

// Runs the table's initialisations in order, and its finalisations in reverse order. When an
// initialisation throws, the units started so far, that one included, are finalised again first.
void InitializeUnits(const PackageInfo& info);
void FinalizeUnits(const PackageInfo& info);

} // namespace rtl

// Declares the three loader entries of a package around its PackageInfo, so every package spells
// them the same way.
#define RTL_PACKAGE_ENTRIES(infoExpression)                                                        \
    extern "C" __attribute__((visibility("default"))) const rtl::PackageInfo*                      \
    GetPackageInfoTable()                                                                          \
    {                                                                                              \
        return &(infoExpression);                                                                  \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) void Initialize()                            \
    {                                                                                              \
        rtl::InitializeUnits(infoExpression);                                                      \
    }                                                                                              \
    extern "C" __attribute__((visibility("default"))) void Finalize()                              \
    {                                                                                              \
        rtl::FinalizeUnits(infoExpression);                                                        \
    }
