#pragma once
// C++20 coroutines on both toolchains: g++/libstdc++ ship <coroutine>; the web toolchain's libc++
// only has <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ef::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace ef::coro
#else
#include <experimental/coroutine>
namespace ef::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace ef::coro
#endif
