#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tollog::testing {

// Names each case of a table of parameters after its name field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& case_info) const {
        return case_info.param.name;
    }
};

}  // namespace tollog::testing
