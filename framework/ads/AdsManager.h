#pragma once
// The ads manager's facade. The manager itself comes later; until then there is no banner,
// so hiding it does nothing.
namespace framework {

class AdsManager {
public:
    static void HideSmallBanner() {}
    static void ResetLastInterstitialTime() {}
};

}  // namespace framework
