// youtube_uploader.h - the YouTube uploader: Google sign-in, profile and categories, the Atom
// upload, playlists.
#pragma once

#include <string>

#include "core/category_list.h"
#include "core/uploader_base.h"
#include "services/youtube/upload_entry.h"
#include "services/youtube/youtube_profile.h"

namespace onlineupload {

// Gives YouTube's version of the UploaderBase interface, keeping everything from sign-in to
// playlists in one object. The public overrides exchange OU_WCHAR text with the caller, while the
// tokens are held as narrow strings, so text changes form on its way through. Sign-in state,
// categories, profile and the entry file path are members shared by all the calls on one instance.
class YouTubeUploader final : public UploaderBase {
 public:
  explicit YouTubeUploader(UploadProgress* sink);
  ~YouTubeUploader() override;  // ends a running upload, then removes the entry file

  void SetClientId(const OU_WCHAR* clientId) override;
  void SetClientSecret(const OU_WCHAR* clientSecret) override;
  OU_FLAG GetUploadLimits(double* maxBytes, double* maxSeconds) override;
  OU_FLAG Upload(const OU_WCHAR* title, const OU_WCHAR* description, const OU_WCHAR* tags,
                 const OU_WCHAR* category, const OU_WCHAR* privacy,
                 const OU_WCHAR* filePath) override;
  // The buffer comes without a capacity, so the caller must provide enough room; the same holds
  // for the other getters that fill a buffer.
  void GetVideoUrl(OU_WCHAR* buffer) override;
  OU_FLAG GetAuthorizeUrl(OU_WCHAR* buffer) override;
  OU_FLAG HandleRedirect(const OU_WCHAR* pageTitle, int32_t* signedIn) override;
  OU_FLAG SetRefreshToken(const OU_WCHAR* refreshToken) override;
  OU_STATUS LoadCategories() override;
  int32_t GetCategoryCount() override;
  // index is unsigned while GetCategoryCount is signed, so a loop over both needs a deliberate
  // conversion.
  OU_STATUS GetCategoryId(uint32_t index, OU_WCHAR* buffer) override;
  OU_STATUS GetCategoryName(uint32_t index, OU_WCHAR* buffer) override;
  const OU_WCHAR* GetGrantedScope() override;
  const OU_WCHAR* GetRefreshToken() override;
  OU_FLAG GetAccessToken(OU_WCHAR* buffer) override;
  OU_FLAG GetUserName(OU_WCHAR* buffer) override;
  OU_FLAG GetDisplayName(OU_WCHAR* buffer) override;
  OU_FLAG CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                         const OU_WCHAR** playlistIdOut) override;
  OU_FLAG AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlistId) override;
  void SetReservedOption(int32_t value) override;
  int32_t GetTokenLifetime(const OU_WCHAR* accessToken) override;

 private:
  // Has no return value, unlike the bool helpers below, so its signature alone tells a caller
  // nothing about success.
  void ExchangeAuthorizationCode();
  bool RefreshAccessToken();
  bool FetchProfile();
  bool WriteUploadEntry(const youtube::VideoMetadata& metadata);
  void DeleteEntryFile();
  std::u16string FindPlaylistByTitle(std::u16string_view title) const;

  std::u16string authorizationCode;
  std::string accessToken;
  std::string refreshToken;
  // GetRefreshToken returns a pointer rather than filling a buffer, so the text behind it must
  // outlive the call.
  std::u16string refreshTokenWide;
  CategoryList categories;
  std::u16string categoryScheme;
  youtube::Profile profile;
  std::u16string entryFilePath;  // the Atom entry of the latest upload; empty when none
  std::u16string playlistId;
  int32_t reservedOption = 0;  // stored; nothing reads it
};

}  // namespace onlineupload
