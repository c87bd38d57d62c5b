// The two text operations that name comparisons rest on (application lookup, key names), both
// backed by ICU so that every platform folds names the same way.
#pragma once

#include <string>
#include <string_view>

// The Unicode default lower-case mapping, the same whatever the user's locale (so "I" becomes
// "i" even for a Turkish user). Invalid UTF-8 comes back with U+FFFD in its place.
std::string lowerCase(std::string_view text);

// The canonical decomposition (NFD): two texts are canonically equivalent exactly when their
// forms are equal, so a precomposed "é" and "e" with a combining acute compare equal.
std::string canonicalForm(std::string_view text);
