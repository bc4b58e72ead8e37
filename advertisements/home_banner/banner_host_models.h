// The host models the home banner talks to, reached through the host's
// runtime.
#ifndef ADVERTISEMENTS_HOME_BANNER_BANNER_HOST_MODELS_H_
#define ADVERTISEMENTS_HOME_BANNER_BANNER_HOST_MODELS_H_

namespace framework {
class IModelProvider;
class ModelImpl;
}  // namespace framework

namespace advertisements {

inline constexpr int kHostOperatingContentModelId = 10053;
inline constexpr int kHostThemeModelId = 10074;
inline constexpr int kHostAccountModelId = 504;
inline constexpr int kHostHomePageModelId = 685;

// Operating content: event 0 a banner is available, events 1 and 2 a slot's
// banner is to be hidden; call 0 the banner of a slot (or its reload), call 1
// drops a closed banner.
inline constexpr unsigned kOperatingContentBannerEvent = 0;
inline constexpr unsigned kOperatingContentHideEvent1 = 1;
inline constexpr unsigned kOperatingContentHideEvent2 = 2;
inline constexpr int kOperatingContentCallGetBanner = 0;
inline constexpr int kOperatingContentCallClearBanner = 1;
inline constexpr unsigned kThemeChangedEvent = 0;
inline constexpr int kAccountCallIsAuthorized = 9;
inline constexpr int kHomePageCallBannerShown = 9;

// Null when the host has no runtime or the runtime no model provider.
framework::IModelProvider* HostModelProvider();
// Null when there is no provider or it has no such model.
framework::ModelImpl* HostModel(int model_id);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_HOME_BANNER_BANNER_HOST_MODELS_H_
