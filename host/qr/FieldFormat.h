#pragma once

namespace qr {

// How a value is written on the page and in an exported file, always in the pt-BR way.
enum class FieldFormat {
    Text,    // as it stands
    Integer, // 1.234
    Money,   // 1.234,56 (#.##0,00)
    Date,    // dd/mm/yyyy
    Codes,   // a code list "_01__02_" read as "01, 02"
};

enum class ColumnAlignment { Left, Center, Right };

enum class PageOrientation { Portrait, Landscape };

} // namespace qr
