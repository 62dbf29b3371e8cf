// The host's message stream: one call gives one whole text, to a handler when one is installed
// and to standard error otherwise.

#include <clocale>
#include <locale.h>
#include <memory>
#include <string>
#include <thread>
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

// The handler a host installs through the handle it fetched reaches the texts that code elsewhere
// writes through a handle of its own, fetched on another thread.
TEST(AppOutput, AHandlerInstalledThroughOneHandleGetsTextsWrittenThroughAnother) {
    Capture capture;
    std::thread([] { AppOutput::getInstance()->message("from %s\n", "elsewhere"); }).join();
    EXPECT_EQ(capture.texts, std::vector<std::string>{"from elsewhere\n"});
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

// A handler may replace itself while it runs (a host that logs to a window being closed): the
// call finishes with the old handler, which is freed afterwards, and the next text goes to the
// new one.
TEST(AppOutput, AHandlerMayReplaceItselfWhileItRuns) {
    Capture capture;
    auto& message = AppOutput::getInstance()->message;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    std::vector<std::string> seenByFirst;
    message.setHandler([&, alive = std::move(alive)](const char* text) {
        message.setHandler([&](const char* later) { capture.texts.emplace_back(later); });
        seenByFirst.emplace_back(std::string(text) + std::to_string(*alive));
    });
    EXPECT_FALSE(watch.expired());
    message("first ");
    EXPECT_TRUE(watch.expired()) << "the replaced handler outlived its last call";
    message("second");
    EXPECT_EQ(seenByFirst, std::vector<std::string>{"first 0"});
    EXPECT_EQ(capture.texts, std::vector<std::string>{"second"});
}

// Numbers in a text keep their decimal point whether the host set its locale for the process or
// for its thread; the host's setting is left as it was, and the handler runs under it.
TEST(AppOutput, NumbersIgnoreTheLocaleOfProcessAndThread) {
    const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (!german)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const bool perThread : {false, true}) {
        SCOPED_TRACE(perThread ? "uselocale" : "setlocale");
        const locale_t before = perThread ? ::uselocale(german) : ::uselocale(LC_GLOBAL_LOCALE);
        if (!perThread)
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        Capture capture; // restores standard error at the end
        std::string pointInHandler;
        AppOutput::getInstance()->message.setHandler([&](const char* text) {
            pointInHandler = std::localeconv()->decimal_point;
            capture.texts.emplace_back(text);
        });
        AppOutput::getInstance()->message("tolerance %f, %.2f, %g\n", 1.0e-5, 1234.5, 0.25);
        const std::string pointAfter = std::localeconv()->decimal_point;
        ::uselocale(before);
        std::setlocale(LC_ALL, saved.c_str());

        EXPECT_EQ(capture.texts, std::vector<std::string>{"tolerance 0.000010, 1234.50, 0.25\n"});
        EXPECT_EQ(pointInHandler, ",");
        EXPECT_EQ(pointAfter, ",");
    }
    ::freelocale(german);
}

} // namespace
