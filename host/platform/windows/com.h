#pragma once
// The late-bound call layer bound to COM: a Dispatch over an IDispatch.
// The layer first: the Windows headers define some of its names as macros.
#include "office/spaet.h"

#include <oaidl.h>

namespace tarvelo::plattform {

// Takes over one reference of `obj`; the result gives it back on Release.
Dispatch* comHuelle(IDispatch* obj);

}  // namespace tarvelo::plattform
