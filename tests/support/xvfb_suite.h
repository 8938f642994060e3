// A parametrised test suite whose tests share one Xvfb of the suite's own,
// started before the first test and ended after the last. Tests check
// `server` (startError says why it is null). Include it after GoogleTest: the
// X headers' macros (None, Bool) clash with its names.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hosting/x11_host.h"

template <class Param>
class XvfbSuite : public ::testing::TestWithParam<Param> {
protected:
    static void SetUpTestSuite() {
        std::string error;
        server = editorview::XServer::startXvfb(error).release();
        if (!server) startError = error;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // Null, with startError, when no Xvfb could be started.
    static inline editorview::XServer* server = nullptr;
    static inline std::string startError;
};
