/* onlineupload.h - public interface: the uploader and progress interfaces and the eight exports. */
#ifndef ONLINEUPLOAD_ONLINEUPLOAD_H
#define ONLINEUPLOAD_ONLINEUPLOAD_H

#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
typedef HRESULT OU_STATUS;
typedef wchar_t OU_WCHAR;
#define OU_CALL __stdcall
#if defined(ONLINEUPLOAD_BUILDING)
#define ONLINEUPLOAD_API __declspec(dllexport)
#else
#define ONLINEUPLOAD_API __declspec(dllimport)
#endif
#else
typedef int32_t OU_STATUS;
typedef char16_t OU_WCHAR;
#define OU_CALL
#define ONLINEUPLOAD_API __attribute__((visibility("default")))
#endif

/* Flags are 1 for success and 0 for failure. */
typedef int32_t OU_FLAG;

#ifndef E_FAIL
#define E_FAIL ((OU_STATUS)0x80004005)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((OU_STATUS)0x80070057)
#endif
#ifndef E_UPLOAD_CANCELLED
#define E_UPLOAD_CANCELLED ((OU_STATUS)0x80040301)
#endif

/* The host's sink: transport events, file progress, cancellation and the end of an upload.
   Called on the upload thread; IsCancelled may also be called on the host's thread. */
class UploadProgress {
 public:
  virtual void OU_CALL OnResolvingName(void* info) = 0;
  virtual void OU_CALL OnNameResolved(void* info) = 0;
  virtual void OU_CALL OnConnectingToServer(void* info) = 0;
  virtual void OU_CALL OnConnectedToServer(void* info) = 0;
  virtual void OU_CALL OnSendingRequest() = 0;
  virtual void OU_CALL OnRequestSent(uint32_t bytesSent) = 0;
  virtual void OU_CALL OnReceivingResponse() = 0;
  virtual void OU_CALL OnResponseReceived(uint32_t bytesReceived) = 0;
  virtual void OU_CALL OnClosingConnection() = 0;
  virtual void OU_CALL OnConnectionClosed() = 0;
  virtual void OU_CALL OnFileBegin(const OU_WCHAR* filePath) = 0;
  virtual void OU_CALL OnFileProgress(const OU_WCHAR* filePath, uint32_t fileBytesSent,
                                      uint32_t fileSize, uint32_t fileTicksLeft,
                                      uint32_t totalBytesSent, uint32_t totalBytes,
                                      uint32_t totalTicksLeft, uint32_t bytesPerTick) = 0;
  virtual void OU_CALL OnFileEnd(const OU_WCHAR* filePath, OU_STATUS result) = 0;
  virtual bool OU_CALL IsCancelled() = 0;
  virtual void OU_CALL ReservedNotification1(void* reserved) = 0;
  virtual void OU_CALL ReservedNotification2(void* reserved) = 0;
  virtual void OU_CALL OnUploadComplete(OU_STATUS result) = 0;
};

/* One service's uploader. Destroyed only through the matching Release export. */
class IOnlineUploader {
 public:
  virtual void OU_CALL SetClientId(const OU_WCHAR* clientId) = 0;
  virtual void OU_CALL SetClientSecret(const OU_WCHAR* clientSecret) = 0;
  virtual OU_FLAG OU_CALL GetUploadLimits(double* maxBytes, double* maxSeconds) = 0;
  virtual OU_FLAG OU_CALL Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                 const OU_WCHAR* tags, const OU_WCHAR* category,
                                 const OU_WCHAR* privacy, const OU_WCHAR* filePath) = 0;
  virtual int32_t OU_CALL GetUploadHttpStatus() = 0;
  virtual void OU_CALL GetResponse(char* buffer, uint32_t* size) = 0;
  virtual void OU_CALL GetVideoUrl(OU_WCHAR* buffer) = 0;
  virtual OU_STATUS OU_CALL WaitForUpload() = 0;
  virtual OU_FLAG OU_CALL GetAuthorizeUrl(OU_WCHAR* buffer) = 0;
  virtual OU_FLAG OU_CALL HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) = 0;
  virtual OU_FLAG OU_CALL SetRefreshToken(const OU_WCHAR* refreshToken) = 0;
  virtual OU_STATUS OU_CALL LoadCategories() = 0;
  virtual int32_t OU_CALL GetCategoryCount() = 0;
  virtual OU_STATUS OU_CALL GetCategoryId(uint32_t index, OU_WCHAR* buffer) = 0;
  virtual OU_STATUS OU_CALL GetCategoryName(uint32_t index, OU_WCHAR* buffer) = 0;
  virtual const OU_WCHAR* OU_CALL GetGrantedScope() = 0;
  virtual const OU_WCHAR* OU_CALL GetRefreshToken() = 0;
  virtual OU_FLAG OU_CALL GetAccessToken(OU_WCHAR* buffer) = 0;
  virtual OU_FLAG OU_CALL GetUserName(OU_WCHAR* buffer) = 0;
  virtual OU_FLAG OU_CALL GetDisplayName(OU_WCHAR* buffer) = 0;
  virtual OU_FLAG OU_CALL CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                                         const OU_WCHAR** playlistId) = 0;
  virtual OU_FLAG OU_CALL AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlistId) = 0;
  virtual void OU_CALL SetReservedOption(int32_t value) = 0;
  virtual int32_t OU_CALL GetTokenLifetime(const OU_WCHAR* accessToken) = 0;
};

extern "C" {
ONLINEUPLOAD_API IOnlineUploader* CreateDailyMoUploader(UploadProgress* sink);
ONLINEUPLOAD_API void ReleaseDailyMoUploader(IOnlineUploader* uploader);
ONLINEUPLOAD_API IOnlineUploader* CreateFacebookUploader(UploadProgress* sink);
ONLINEUPLOAD_API void ReleaseFacebookUploader(IOnlineUploader* uploader);
ONLINEUPLOAD_API IOnlineUploader* CreateVimeoUploader(UploadProgress* sink);
ONLINEUPLOAD_API void ReleaseVimeoUploader(IOnlineUploader* uploader);
ONLINEUPLOAD_API IOnlineUploader* CreateYouTubeUploader(UploadProgress* sink);
ONLINEUPLOAD_API void ReleaseYouTubeUploader(IOnlineUploader* uploader);
}

#endif
