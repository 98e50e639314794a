// A control's handler slot behaves as the std::function it stands for: unset until given a
// callable, called with its arguments, copied as a handler of its own (a test that wraps a
// window's handler keeps the one it wrapped), cleared by nullptr or an empty function.
#include "platform/forms/Callback.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

TEST(Callback, IsUnsetUntilGivenACallableAndThenCallsIt)
{
    rt::Callback<int(int, int)> add;
    EXPECT_FALSE(add);
    add = [](int a, int b) { return a + b; };
    ASSERT_TRUE(add);
    EXPECT_EQ(add(2, 3), 5);
    add = nullptr;
    EXPECT_FALSE(add);
    add = std::function<int(int, int)>();
    EXPECT_FALSE(add);
}

TEST(Callback, ACopyIsAHandlerOfItsOwn)
{
    std::string log;
    rt::Callback<void(const std::string&)> handler = [&log](const std::string& s) { log += "a" + s; };
    const auto wrapped = handler;
    handler = [&log, wrapped](const std::string& s) {
        log += "b";
        wrapped(s);
    };
    handler("1");
    EXPECT_EQ(log, "ba1");
    rt::Callback<void(const std::string&)> copy;
    copy = handler;
    handler = nullptr;
    copy("2");
    EXPECT_EQ(log, "ba1ba2");
    rt::Callback<void(const std::string&)> moved = std::move(copy);
    moved("3");
    EXPECT_EQ(log, "ba1ba2ba3");
}
