// A small outside pump editor for the tests and the screenshot of the
// generic pump page: a library that serves CLSID_TestPumpEditor, whose
// objects answer the method editor's dispatch identifiers (1 EditMethod,
// 3 CancelEdit, 4 ValidateAndReturn, 5 InstrClientOptions) and embed a
// widget with a "Flow" field. Its method is "<TestPumpMethod>" with the
// children "RunTime" and "Flow"; an empty XML gives kTestPumpDefaultXml.
// ValidateAndReturn answers the method with the field's flow, or nothing
// while `refuse` is set.
//
// Every call is written to the library's journal as "#<editor> <call>"
// (editors numbered from 1 in the order they were made):
//   "#1 Options 5", "#1 EditMethod <name>|<xml>|<configuration>|<n>",
//   "#1 Validate", "#1 CancelEdit 0", "#1 Embed", "#1 Released".
#pragma once

#include <string>
#include <vector>

#include "Platform/com/Guid.h"

inline constexpr CLSID CLSID_TestPumpEditor = {
    0x6A1F2C37, 0x41B0, 0x4C5E, {0x8D, 0x2E, 0x7B, 0x90, 0x13, 0x55, 0xC4, 0x21}};
inline constexpr const char* kTestPumpEditorProgId = "Halvor.TestPumpEditMgrCtrl.1";
inline constexpr const char* kTestPumpDefaultXml =
    "<TestPumpMethod><RunTime>1.00</RunTime><Flow>1.5</Flow></TestPumpMethod>";

struct TestPumpEditorRecord {
    std::vector<std::string> journal;
    bool refuse = false;
    int made = 0;
};

// The exported function that answers the library's state (the library
// keeps it; the test may change it).
inline constexpr const char* kTestPumpEditorStateEntry = "TestPumpEditorState";
using TestPumpEditorStateFunction = TestPumpEditorRecord* (*)();
