#pragma once

#include <string>

#include "platform/VumAppTypes.h"

namespace Qerto::Framework::Managers {

// The parts of the account and recommendation components that the platform manager drives. Those
// features sit above the platform: their components implement these beside their component base,
// and the manager finds them through the UI root's handles (PanelRef::as).

// The log-in panel's label of the app's version.
class VersionLabelView {
 public:
  virtual void ShowVersion(const std::string& version) = 0;

 protected:
  ~VersionLabelView() = default;
};

// The trophies panel's count.
class TrophiesView {
 public:
  virtual void readTrophies(const VumAppTypes::TrophiesData& trophies) = 0;

 protected:
  ~TrophiesView() = default;
};

// The online recommendation slots.
class OnlineRecommendationsView {
 public:
  virtual bool AvailableRecommendationsOnline() const = 0;
  virtual void ActiveObjects() = 0;
  virtual void GetRecommendations(const VumAppTypes::RecommendationsOnlineData& loadedData) = 0;
  virtual void UploadRecommendations() = 0;

 protected:
  ~OnlineRecommendationsView() = default;
};

// The offline recommendation slots (the maker's apps installed on the device), on the object of the
// online slots.
class OfflineRecommendationsView {
 public:
  virtual bool DataCollected() const = 0;
  virtual bool AvailableRecommendationsOffline() const = 0;
  virtual void GetRecommendationsOffline() = 0;
  virtual void LoadRecommendationsOffline() = 0;

 protected:
  ~OfflineRecommendationsView() = default;
};

}  // namespace Qerto::Framework::Managers
