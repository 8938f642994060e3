// A parameterised test suite with an Xvfb of its own, started before its
// first test and stopped after its last: DISPLAY names it meanwhile. The X
// headers come with it, so include it after GoogleTest's users.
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
