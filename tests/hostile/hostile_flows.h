// hostile_flows.h - what a host does with each uploader, from sign-in to the published video, and
// what it saw, for the tests against the sandbox's hostile mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox/sandbox.h"

namespace onlineupload::testing {

struct ServiceFlow {
  std::string name;                // the emulated service's name, e.g. "dailymotion"
  std::string pageAddress;         // a video's page address without its id
  std::vector<std::string> kinds;  // the values the service hands out that the uploader sends back
};

const std::vector<ServiceFlow>& ServiceFlows();

// What the host saw.
struct FlowResult {
  int32_t authorizeResult = -1;  // GetAuthorizeUrl's
  bool signedIn = false;
  int32_t uploadStarted = 0;
  int32_t waitResult = -1;
  std::vector<int32_t> completions;  // the results OnUploadComplete brought
  std::string videoUrl;
  int32_t playlistCreated = -1;  // YouTube only
  int32_t addedToPlaylist = -1;
  int32_t playlistFoundAgain = -1;  // a second playlist of that title: the one found by its title
};

// Signs in with the service's first account, uploads filePath and, for YouTube, puts the video in
// a new playlist.
FlowResult RunFlow(const ServiceFlow& flow, sandbox::Sandbox& sandbox, const std::string& filePath);

}  // namespace onlineupload::testing
