// Whether the keyboard focus lies in a secure (password) text field.
#pragma once

namespace accessibility {

bool focusedIsSecure();

}  // namespace accessibility
