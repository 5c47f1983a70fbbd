// The check of a host's method text before any of it reaches a module: the
// text must be well-formed, every value that a download reads must be of
// its type in the method schema the suite ships (range, pattern, datatype),
// no table may hold more rows than the module's table does, and the
// compositions of a gradient row may not add up to more than 100 %.
//
// These hold for a method of any version, whatever else it holds: each
// value is checked on its own, so an element the schema does not know, or
// one an older version did not write, hides no value. A method of the
// schema's version is also validated whole, so a missing or unexpected
// element refuses it too; a method of another version (or without one) is
// read as it is, as the method editor reads it. The section of a generic
// pump belongs to that pump's own server and is not looked into.
#pragma once

#include <string>
#include <string_view>

// The first problem of `method` as one line ("Invalid method (line 12):
// Element 'Flow': ..."); empty when the method may be downloaded.
// `schemaPath` is the shipped method schema; a schema that does not load
// refuses every method.
std::string FindMethodProblem(std::u16string_view method, const std::string& schemaPath);
