#pragma once

#include <znModelDefn/options.h>

namespace stlio::python {

// The "stl" option group is one record per process, which an importer reads throughout its
// import, so it must not change while any import runs. A Pass holds the group at the values
// asked: imports asking the same values run side by side; one asking others waits until those
// running have ended, then installs its values, and imports that come while it waits queue
// behind it.
class OptionGate {
public:
    class Pass {
    public:
        explicit Pass(const znModelDefn::velmo_options& values);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    };
};

} // namespace stlio::python
