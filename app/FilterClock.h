#pragma once

#include <QDate>

// The day the saved filters' periods are seen from ("Mês passado" applied in February gives
// January): the system's date, or the day KSV_TEST_TODAY names (yyyy-mm-dd), which only the tests
// and the benchmarks set, to apply a filter on a day of their choosing. A value there that is no
// date raises rtl::Exception.
QDate FilterToday();
