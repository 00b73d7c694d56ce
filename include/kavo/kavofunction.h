#ifndef KAVO_FUNCTION_H
#define KAVO_FUNCTION_H

// Host callback objects called through their virtual call operator. The engine never deletes them
// and ignores their result.
namespace tovu {

template <typename R, typename A1>
class function_base1 {
public:
    virtual ~function_base1() {}
    virtual R operator()(A1 a1) = 0;
};

template <typename R, typename A1, typename A2>
class function_base2 {
public:
    virtual ~function_base2() {}
    virtual R operator()(A1 a1, A2 a2) = 0;
};

}

#endif
