// vimeo_uploader.h - the Vimeo uploader: OAuth 1.0a sign-in, quota, upload ticket, transfer, and
// the calls that close the ticket and set the video's metadata.
#pragma once

#include <string>

#include "core/background_upload_progress.h"
#include "core/uploader_base.h"
#include "services/vimeo/oauth_request.h"

namespace onlineupload {

class VimeoUploader final : public UploaderBase, public BackgroundUploadProgress {
 public:
  explicit VimeoUploader(UploadProgress* sink);
  ~VimeoUploader() override;  // the upload thread ends before the fields its completion reads go

  void SetClientId(const OU_WCHAR* clientId) override;
  void SetClientSecret(const OU_WCHAR* clientSecret) override;
  OU_FLAG GetUploadLimits(double* maxBytes, double* maxSeconds) override;
  OU_FLAG Upload(const OU_WCHAR* title, const OU_WCHAR* description, const OU_WCHAR* tags,
                 const OU_WCHAR* category, const OU_WCHAR* privacy,
                 const OU_WCHAR* filePath) override;
  void GetResponse(char* buffer, uint32_t* size) override;
  void GetVideoUrl(OU_WCHAR* buffer) override;
  OU_FLAG GetAuthorizeUrl(OU_WCHAR* buffer) override;
  OU_FLAG HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) override;
  OU_FLAG SetRefreshToken(const OU_WCHAR* refreshToken) override;
  OU_STATUS LoadCategories() override;
  int32_t GetCategoryCount() override;
  OU_STATUS GetCategoryId(uint32_t index, OU_WCHAR* buffer) override;
  OU_STATUS GetCategoryName(uint32_t index, OU_WCHAR* buffer) override;
  const OU_WCHAR* GetGrantedScope() override;
  const OU_WCHAR* GetRefreshToken() override;
  OU_FLAG GetAccessToken(OU_WCHAR* buffer) override;

  // The completion hook, on the upload thread: closes the ticket, sets the metadata of the video
  // it yields, then tells the host.
  void OnUploadComplete(OU_STATUS result) override;

 private:
  // Sign-in.
  void FetchRequestToken();
  void FetchAccessToken();
  bool ParseOAuthToken(const std::string& text);
  bool ParseOAuthTokenSecret(const std::string& text);
  bool ParseOAuthVerifier(const std::string& text);

  // Signing: fresh nonce and timestamp in the signing fields, then the signed header.
  vimeo::OAuthValues NextOAuthValues();
  std::string SignedHeader(std::string_view url, std::string_view parameters, std::string_view key);
  // A token request over TLS, or a REST method over plain HTTP; the answer's body.
  std::string SendTokenRequest(std::string_view path, const std::string& header);
  std::string CallRestMethod(const vimeo::RestMethod& method);

  // Upload and metadata.
  void FetchQuota();
  bool ParseQuota();
  void FetchTicket();
  bool ParseTicket();
  void CompleteUpload();
  bool ParseVideoId();
  void SetVideoTitle();
  void SetVideoDescription();
  void AddVideoTags();
  void SetVideoPrivacy();
  std::string PrivacyWord() const;

  std::string oauthToken;
  std::string oauthTokenSecret;
  std::string oauthVerifier;
  std::string oauthNonce;
  std::string oauthTimestamp;
  std::string signatureBaseString;

  double freeSpace = 0.0;
  std::u16string privacy;
  std::u16string tags;
  std::u16string description;
  std::u16string title;
  std::u16string completeResponseWide;
  std::u16string ticketResponse;
  std::u16string quotaResponse;
  std::u16string filePath;
  std::u16string fileName;
  std::string completeResponse;  // the answer of the call that closes the ticket, as received
  std::string videoId;
  std::string ticketId;
  std::string uploadEndpoint;
  const std::u16string emptyText;
};

}  // namespace onlineupload
