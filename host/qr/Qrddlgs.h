#pragma once

#include "db/TParams.h"
#include "rtl/AnsiString.h"

namespace Qrddlgs {

// The longest name a parameter of a report can have: the kit keeps names as short texts.
constexpr std::size_t kMaxParamNameLength = 255;

// True when the list holds a parameter of that name, compared regardless of case as ParamByName
// does. A name longer than a short text holds names no parameter, so it is not found.
bool ExistParam(const db::TParams& params, const rtl::AnsiString& name);

} // namespace Qrddlgs
