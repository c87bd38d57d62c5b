// Whether the keyboard focus lies in a secure (password) text field.
#pragma once

bool focusedIsSecure();
