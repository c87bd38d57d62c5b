// Application records as GoogleTest shows them in a failure: the form and the fields it has.
#pragma once

#include <ostream>

#include "apps/records.h"

namespace apps {

inline void PrintTo(const AppRecord& record, std::ostream* out) {
    switch (record.form) {
        case AppRecord::Form::none:
            *out << "{}";
            return;
        case AppRecord::Form::bundle:
            *out << "{name: \"" << record.name << "\", bundleId: \"" << record.bundleId << "\"}";
            return;
        case AppRecord::Form::running:
            *out << "{name: \"" << record.name << "\", bundleId: \"" << record.bundleId
                 << "\", pid: " << record.pid << ", active: " << std::boolalpha << record.active
                 << "}";
            return;
    }
}

}  // namespace apps
