// The check of a host's method text before any of it reaches a module: the
// text must be well-formed, every value must be of its type in the method
// schema the suite ships (range, pattern, datatype), and the compositions
// of a gradient row may not add up to more than 100 %.
//
// A method of the schema's version is validated whole, so a missing or
// unexpected element refuses it too. A method of another version (an older
// one, which the method editor upgrades when it opens it) keeps being read
// as it is: its elements may differ from the schema's, so only the values
// that the validator can place are held to their types; the composition
// sums are checked as for any method.
#pragma once

#include <string>
#include <string_view>

// The first problem of `method` as one line ("Invalid method (line 12):
// Element 'Flow': ..."); empty when the method may be downloaded.
// `schemaPath` is the shipped method schema; a schema that does not load
// refuses every method.
std::string FindMethodProblem(std::u16string_view method, const std::string& schemaPath);
