// A copyable callable like std::function, with room for a lambda of a few handles and values
// (48 bytes) inside itself: std::function keeps only 16 bytes in place, so a callback that
// captures a handle and a vector went to the heap each time one was made in play. Larger
// callables still go to the heap. An empty std::function or null function pointer makes an empty
// SmallFunction, so `if (fn)` reads as it did.
#pragma once
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig, size_t Size = 48>
class SmallFunction;

template <class R, class... A, size_t Size>
class SmallFunction<R(A...), Size> {
    template <class D>
    static constexpr bool kInPlace = sizeof(D) <= Size && alignof(D) <= alignof(std::max_align_t) &&
                                     std::is_nothrow_move_constructible_v<D>;

public:
    SmallFunction() noexcept = default;
    SmallFunction(std::nullptr_t) noexcept {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_copy_constructible_v<D> &&
                                       std::is_invocable_r_v<R, D&, A...>>>
    SmallFunction(F&& f) {
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D>) {
            if (f == nullptr) return;
        } else if constexpr (IsStdFunction<D>::value) {
            if (!f) return;
        }
        if constexpr (kInPlace<D>) {
            ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
        } else {
            ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
        }
        ops_ = &OpsFor<D>::kOps;
    }
    SmallFunction(const SmallFunction& o) {
        if (o.ops_) o.ops_->copy(o.buf_, buf_);
        ops_ = o.ops_;
    }
    SmallFunction(SmallFunction&& o) noexcept {
        if (o.ops_) o.ops_->move(o.buf_, buf_);
        ops_ = o.ops_;
        o.ops_ = nullptr;
    }
    SmallFunction& operator=(const SmallFunction& o) {
        if (this != &o) {
            SmallFunction copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    SmallFunction& operator=(SmallFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            if (o.ops_) o.ops_->move(o.buf_, buf_);
            ops_ = o.ops_;
            o.ops_ = nullptr;
        }
        return *this;
    }
    SmallFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~SmallFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return ops_ == nullptr; }

    R operator()(A... args) const {
        if (!ops_) throw std::bad_function_call();
        return ops_->invoke(const_cast<unsigned char*>(buf_), std::forward<A>(args)...);
    }

    // Whether the callable sits inside (no heap block); for tests of what stays small.
    bool IsInPlace() const noexcept { return ops_ && ops_->inPlace; }

private:
    struct Ops {
        R (*invoke)(void*, A&&...);
        void (*copy)(const void* from, void* to);
        void (*move)(void* from, void* to) noexcept;
        void (*destroy)(void*) noexcept;
        bool inPlace;
    };
    template <class T>
    struct IsStdFunction : std::false_type {};
    template <class S>
    struct IsStdFunction<std::function<S>> : std::true_type {};

    template <class D>
    struct OpsFor {
        static D& Get(void* p) {
            if constexpr (kInPlace<D>) return *std::launder(static_cast<D*>(p));
            else return **std::launder(static_cast<D**>(p));
        }
        static R Invoke(void* p, A&&... args) { return std::invoke(Get(p), std::forward<A>(args)...); }
        static void Copy(const void* from, void* to) {
            const D& src = Get(const_cast<void*>(from));
            if constexpr (kInPlace<D>) ::new (to) D(src);
            else ::new (to) D*(new D(src));
        }
        static void Move(void* from, void* to) noexcept {
            if constexpr (kInPlace<D>) {
                ::new (to) D(std::move(Get(from)));
                Get(from).~D();
            } else {
                ::new (to) D*(*std::launder(static_cast<D**>(from)));
            }
        }
        static void Destroy(void* p) noexcept {
            if constexpr (kInPlace<D>) Get(p).~D();
            else delete &Get(p);
        }
        static constexpr Ops kOps{&Invoke, &Copy, &Move, &Destroy, kInPlace<D>};
    };

    void Reset() noexcept {
        if (ops_) {
            const Ops* ops = ops_;
            ops_ = nullptr;
            ops->destroy(buf_);
        }
    }

    alignas(std::max_align_t) unsigned char buf_[Size];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
