#include <znModelDefn/tessellation.h>

namespace znModelDefn {

tessellation_settings* model_tessellation_settings::createTessellationSettings(const label* name) {
    // The settings keep their label; a counted object may be kept through a const pointer.
    Reference<tessellation_settings> created =
        new tessellation_settings(Reference<label>(const_cast<label*>(name)));
    settings.push_back(created);
    return created.get();
}

} // namespace znModelDefn
