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

/* Calling order a host follows, on one thread of its own:
     1. CreateXxxUploader(sink). The sink must not be null and must outlive the uploader; the
        library does not check it. Creation makes no network traffic.
     2. Optionally SetClientId / SetClientSecret (your own application's credentials).
     3. Sign in: SetRefreshToken(stored token), or GetAuthorizeUrl, show that page in a browser and
        pass every address the browser reaches (YouTube: the title of every page it shows) to
        HandleRedirect until it returns 1 (today's YouTube, and today's Vimeo with a loopback
        redirect: open it in the system browser and poll HandleRedirect with an empty text, see
        there). Then keep GetRefreshToken's text (Dailymotion, YouTube; on today's API also Vimeo,
        where it is the access token itself, and Facebook, where it is the long-lived user token:
        neither issues refresh tokens; classic Vimeo and Facebook offer nothing to keep, so each
        new uploader signs in again).
     4. Optionally GetUploadLimits, LoadCategories + GetCategoryCount/Id/Name, the profile and the
        playlist operations.
     5. Upload: the service is prepared on the calling thread, the file travels on a new upload
        thread that reports through the sink.
     6. WaitForUpload, or return to your loop and wait for OnUploadComplete.
     7. GetVideoUrl (clear the buffer first: some services leave it untouched when there is no
        address), GetResponse, GetUploadHttpStatus.
     8. ReleaseXxxUploader with the same service's Release export.
   Do not start another Upload or sign in again before the upload has ended (OnUploadComplete was
   delivered, or WaitForUpload returned); an Upload from inside OnUploadComplete may start the next
   one. Releasing an uploader whose upload runs gives the upload up at once: the transfer, or the
   service calls that finish the publication, end within a fraction of a second whatever the
   service does, the sink hears OnUploadComplete(E_UPLOAD_CANCELLED) once, and the release
   returns after that. Releasing from inside OnUploadComplete returns at once; the upload thread
   then ends by itself as soon as the callback returns, touching nothing of the uploader.

   Text: every OU_WCHAR text is UTF-16 and zero-terminated; buffers belong to the caller. Texts
   returned by pointer belong to the uploader and stay valid until the next call that changes them
   or the release. Whole-text outputs (GetVideoUrl,
   GetAccessToken, GetUserName, GetDisplayName) have no size limit in the library: size those
   buffers generously (the onlineupload command gives 65536 characters). */

/* The host's sink: transport events, file progress, cancellation and the end of an upload.
   Called on the upload thread; IsCancelled may also be called on the host's thread (from the
   Dailymotion and Vimeo GetVideoUrl). Every operation must be implemented. */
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
  /* Once before a file's first block, at most once per half second while it is sent, and once
     at its end. The two time values count half-second ticks; bytesPerTick is the rate in bytes
     per half second (seconds left = ticks / 2, bytes per second = bytesPerTick * 2). The totals
     cover the files of the upload only, not the form fields. */
  virtual void OU_CALL OnFileProgress(const OU_WCHAR* filePath, uint32_t fileBytesSent,
                                      uint32_t fileSize, uint32_t fileTicksLeft,
                                      uint32_t totalBytesSent, uint32_t totalBytes,
                                      uint32_t totalTicksLeft, uint32_t bytesPerTick) = 0;
  virtual void OU_CALL OnFileEnd(const OU_WCHAR* filePath, OU_STATUS result) = 0;
  /* Polled before and after every block; true stops the upload, which then ends with
     E_UPLOAD_CANCELLED. */
  virtual bool OU_CALL IsCancelled() = 0;
  /* Never called by the library. */
  virtual void OU_CALL ReservedNotification1(void* reserved) = 0;
  virtual void OU_CALL ReservedNotification2(void* reserved) = 0;
  /* Once per upload, with the transfer's status (0, E_UPLOAD_CANCELLED or a transport status
     0x8007xxxx); for Dailymotion and Vimeo only after the video has been published. */
  virtual void OU_CALL OnUploadComplete(OU_STATUS result) = 0;
};

/* Dailymotion on today's API (ONLINEUPLOAD_API_DAILYMOTION=current) differs from the notes below:
   HandleRedirect takes only the redirect of the sign-in begun by the last GetAuthorizeUrl (its
   state checked; any other address answers 0); GetUploadLimits gives the documented 4e9 bytes
   and 7200 s; GetUserName and GetDisplayName give the account id and screen name,
   GetTokenLifetime the held token's seconds left; Upload answers 0 only for a running upload,
   no file, no sign-in or an ONLINEUPLOAD_DAILYMOTION_MADE_FOR_KIDS other than true or false, and
   every service call of the upload runs on the upload thread (a refused one: E_FAIL through
   OnUploadComplete, its status and answer in GetUploadHttpStatus and GetResponse); GetVideoUrl
   writes empty text when no video was made. */

/* One service's uploader. Destroyed only through the matching Release export. */
class IOnlineUploader {
 public:
  /* Your application's client id and secret, replacing the built-in ones. A null text is ignored
     by Dailymotion and Vimeo and stores empty text on Facebook and YouTube. Facebook's sign-in
     always sends the built-in application id; only its secret takes effect. */
  virtual void OU_CALL SetClientId(const OU_WCHAR* clientId) = 0;
  virtual void OU_CALL SetClientSecret(const OU_WCHAR* clientSecret) = 0;
  /* Largest file in bytes and longest video in seconds; 0.0 where the service has no such value.
     Dailymotion: fixed values; Facebook and Vimeo ask the account (signed in); YouTube: 0.0 bytes
     and the profile's duration (after sign-in). Flag result; both pointers must be valid. */
  virtual OU_FLAG OU_CALL GetUploadLimits(double* maxBytes, double* maxSeconds) = 0;
  /* Prepares the service and starts the upload thread; 1 once the thread runs, 0 when a
     preparation step failed (no upload address or ticket, no temporary file) or no thread could
     be started (no OnUploadComplete follows a 0). Tags, category and privacy mean what each
     service makes of them. A file of 4 GiB or more is never sent, whatever the service's limit
     (the progress notifications count a file's bytes in 32 bits): its upload ends with
     ERROR_FILE_TOO_LARGE (0x800700DF) before any of its bytes goes out. */
  virtual OU_FLAG OU_CALL Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                 const OU_WCHAR* tags, const OU_WCHAR* category,
                                 const OU_WCHAR* privacy, const OU_WCHAR* filePath) = 0;
  /* -1 until the upload's answer has arrived, then its HTTP status code. */
  virtual int32_t OU_CALL GetUploadHttpStatus() = 0;
  /* The upload's answer as the service sent it (narrow bytes). With a null buffer or *size == 0
     it sets *size to the text's length + 1 and copies nothing; otherwise it copies at most
     *size - 1 bytes and a terminator, leaving *size unchanged. So: call once with a null buffer,
     allocate *size bytes, call again. A null size pointer, or no upload yet, does nothing. */
  virtual void OU_CALL GetResponse(char* buffer, uint32_t* size) = 0;
  /* The published video's page address, whole with its terminator; the buffer must hold it.
     Some services write nothing when there is no address, so clear the buffer first. */
  virtual void OU_CALL GetVideoUrl(OU_WCHAR* buffer) = 0;
  /* Blocks until the upload thread ends; its status (0 success, E_UPLOAD_CANCELLED, a transport
     status), or 0 when no upload was started (E_FAIL when the last Upload's thread could not
     start). From inside OnUploadComplete it returns that upload's status at once. */
  virtual OU_STATUS OU_CALL WaitForUpload() = 0;
  /* The sign-in page's address into a buffer of at least 320 characters: at most 320 characters
     are copied and the rest is zero-filled, so a 320-character address has no terminator (give
     321 characters, zeroed). 0 for a null buffer. Classic Vimeo asks the service for a request
     token first; both Vimeo uploaders answer 0 with an empty buffer for an address of 320
     characters or more. Vimeo on today's API with a loopback redirect address gives the short
     start address of a listener on 127.0.0.1, which sends the browser on to Vimeo's page. */
  virtual OU_FLAG OU_CALL GetAuthorizeUrl(OU_WCHAR* buffer) = 0;
  /* Offer every address the browser reaches (YouTube: every page title). 0: not the service's
     answer, keep browsing. 1: consumed; *signedIn is 1 when access was allowed (the tokens are
     exchanged before it returns: check GetRefreshToken or GetAccessToken) and 0 when refused.
     0 for a null url; signedIn must be valid.
     Today's uploaders (ONLINEUPLOAD_API=current) whose GetAuthorizeUrl gave the library's own
     loopback start address (http://127.0.0.1:PORT/sign-in; YouTube, and Vimeo with a loopback
     redirect address): open that address in the system browser, which the service then sends
     back to the listener behind it. Either hand
     over the address a browser of your own reaches, as before (only the listener's redirect
     address with the sign-in's state counts: a page title, another address or a wrong state
     answers 0 and the sign-in keeps waiting), or pass an empty text to ask the listener: 0 while
     it is still waiting, 1 once the sign-in has ended, with *signedIn 1 only when a token was
     obtained (0 when refused, or when the listener gave up after ten minutes). A host that
     opened the system browser polls it, e.g. every half second. */
  virtual OU_FLAG OU_CALL HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) = 0;
  /* Restores a stored sign-in (Dailymotion, YouTube: 1 when the service accepted it). Facebook
     answers 0 and classic Vimeo 1, both without doing anything. Vimeo on today's API checks the
     kept access token with the service, Facebook on today's API the kept user token (it then
     chooses the Page anew): 1 when valid, 0 when refused (then signed out). */
  virtual OU_FLAG OU_CALL SetRefreshToken(const OU_WCHAR* refreshToken) = 0;
  /* Loads the category list. Results differ: Dailymotion answers a status (0 success), YouTube a
     flag (1 success); Facebook answers E_FAIL and Vimeo 0, both with no categories. */
  virtual OU_STATUS OU_CALL LoadCategories() = 0;
  virtual int32_t OU_CALL GetCategoryCount() = 0;
  /* Copy category index's id or name into a buffer of at least 4096 characters, terminated and
     zero-filled: a category whose id or name has 4096 characters or more is left out of the
     list. E_FAIL for an index at or beyond the count (Facebook: always; Vimeo answers 0 and
     writes nothing). */
  virtual OU_STATUS OU_CALL GetCategoryId(uint32_t index, OU_WCHAR* buffer) = 0;
  virtual OU_STATUS OU_CALL GetCategoryName(uint32_t index, OU_WCHAR* buffer) = 0;
  /* The scope granted with the last token; null on Facebook and classic YouTube (today's YouTube
     gives the token answer's scope, null until one came). */
  virtual const OU_WCHAR* OU_CALL GetGrantedScope() = 0;
  /* The refresh token to store; null on Facebook, empty text on classic Vimeo: test for both.
     Vimeo on today's API gives its access token, Facebook on today's API its long-lived user
     token (about sixty days); both have no refresh token, and both give empty text before a
     sign-in. */
  virtual const OU_WCHAR* OU_CALL GetRefreshToken() = 0;
  /* The current access token (Facebook: its whole token answer), whole with its terminator; the
     buffer must hold it. Classic Vimeo answers 0. */
  virtual OU_FLAG OU_CALL GetAccessToken(OU_WCHAR* buffer) = 0;
  /* YouTube's user and display name after sign-in, whole with terminator (Vimeo on today's API:
   * the user's id and name); 0 elsewhere and before the profile was read. */
  virtual OU_FLAG OU_CALL GetUserName(OU_WCHAR* buffer) = 0;
  virtual OU_FLAG OU_CALL GetDisplayName(OU_WCHAR* buffer) = 0;
  /* YouTube: creates a playlist (or finds yours of that title); *playlistId points to its id,
     owned by the uploader. 0 on the other services. */
  virtual OU_FLAG OU_CALL CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                                         const OU_WCHAR** playlistId) = 0;
  /* YouTube: adds a video (its id, the v= value of its page address) to a playlist. */
  virtual OU_FLAG OU_CALL AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlistId) = 0;
  /* Stored and without effect. */
  virtual void OU_CALL SetReservedOption(int32_t value) = 0;
  /* YouTube: seconds the given access token stays valid, -1 when the service did not say, 0 for
     null. It empties the category list: call it after reading the categories. -1 elsewhere, but
     for today's Dailymotion (the held token) and today's Facebook (the long-lived user token of
     the uploader's own sign-in; -1 for one restored with SetRefreshToken). */
  virtual int32_t OU_CALL GetTokenLifetime(const OU_WCHAR* accessToken) = 0;
};

/* Each Create export returns a new uploader over the host's sink (null when out of memory); each
   Release export destroys one made by the same service's Create (null is ignored). */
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
