// The host's message stream: one call gives one whole text, to a handler when one is installed
// and to standard error otherwise.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/AppOutput.h>

namespace {

using znOS::AppOutput;

// Collects the texts of the message stream while it lives.
class Capture {
public:
    Capture() {
        AppOutput::getInstance()->message.setHandler(
            [this](const char* text) { texts.emplace_back(text); });
    }
    ~Capture() { AppOutput::getInstance()->message.setHandler({}); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> texts;
};

TEST(AppOutput, IsOneObject) {
    ASSERT_NE(AppOutput::getInstance(), nullptr);
    EXPECT_EQ(AppOutput::getInstance(), AppOutput::getInstance());
}

TEST(AppOutput, EachCallDeliversOneFormattedText) {
    Capture capture;
    const auto& message = AppOutput::getInstance()->message;
    message("Importing binary STL file %s\n", "dir/part.stl");
    message("%d facets, tolerance %f\n", 12, 1.0e-5f);
    message("no line break");
    message("%s", "");
    const std::vector<std::string> expected = {
        "Importing binary STL file dir/part.stl\n",
        "12 facets, tolerance 0.000010\n",
        "no line break",
        "",
    };
    EXPECT_EQ(capture.texts, expected);
}

TEST(AppOutput, LongTextsArriveWhole) {
    Capture capture;
    for (std::size_t length : {510u, 511u, 512u, 513u, 4096u}) {
        capture.texts.clear();
        const std::string body(length - 1, 'x');
        AppOutput::getInstance()->message("%s\n", body.c_str());
        ASSERT_EQ(capture.texts.size(), 1u);
        EXPECT_EQ(capture.texts[0], body + "\n") << "length " << length;
    }
}

TEST(AppOutput, EmptyHandlerRestoresStandardError) {
    {
        Capture capture;
        ::testing::internal::CaptureStderr();
        AppOutput::getInstance()->message("to the handler\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(capture.texts.size(), 1u);
    }
    ::testing::internal::CaptureStderr();
    AppOutput::getInstance()->message("STL file error: %s\n", "line 3");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "STL file error: line 3\n");
}

} // namespace
