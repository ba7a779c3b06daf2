#pragma once
// The four combinations of the two price rights and the price row each one shows.
namespace price_rights {

struct Case {
    bool guide, range;
    bool showGuide, showRange, showBoth;
};
inline constexpr Case kCases[] = {{false, false, false, false, false},
                                  {true, false, true, false, false},
                                  {false, true, false, true, false},
                                  {true, true, false, false, true}};

}  // namespace price_rights
