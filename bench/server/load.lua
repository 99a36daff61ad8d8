-- wrk script for velorak-server load runs.
--   wrk -t T ... -s load.lua URL -- SESSIONS_FILE MODE T
-- MODE "mix": 10 % logins, 70 % friend-ranking reads, 20 % score uploads; "ranking": only
-- ranking reads; "upload": only score uploads; "health": only the health endpoint. Players
-- come from SESSIONS_FILE ("USERID SESSIONID" lines, see seed.py).
-- Every upload names a (player, level) pair no other upload of the run (nor of the other mode
-- that uploads) names, on a level the seed left empty, so each accepted upload adds exactly one
-- row: the run's end compares the store's new rows with the accepted uploads counted here.
-- "errors" and "accepted" are globals: done() reads them from each thread.

local threads = {}
local thread_count = 0

function setup(thread)
  thread:set("id", thread_count)
  thread_count = thread_count + 1
  table.insert(threads, thread)
end

local players = {}
local mode = "mix"
local wrk_threads = 1
local counter = 0
errors = 0
accepted = 0
local upload_levels = {}

local form_headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }

function init(args)
  for line in io.lines(args[1]) do
    local uid, session = line:match("^(%d+) (%x+)$")
    if uid then table.insert(players, { uid, session }) end
  end
  mode = args[2] or "mix"
  wrk_threads = tonumber(args[3] or "1")
  for scene = 1, 4 do
    local count = scene == 1 and 40 or 30
    for level = 1, count do
      if not (scene == 1 and level <= 10) then
        table.insert(upload_levels, scene * 1000 + level)
      end
    end
  end
  math.randomseed(1000 + id)
end

local function common(player)
  return "&lang=en&devicetype=2&userid=" .. player[1] .. "&sessionid=" .. player[2] .. "&version=1.0"
end

local health = wrk.format("GET", "/health")

function request()
  if mode == "health" then return health end
  local roll = math.random(100)
  if mode == "ranking" then roll = 50 end
  if mode == "upload" then roll = 90 end
  if roll <= 10 and mode == "mix" then
    local device = "returning-" .. math.random(10000)
    return wrk.format("POST", "/user/login/v1.0", form_headers,
      "country=US&deviceid=" .. device .. "&mac=" .. device .. "&nickname=Load%20Phone" ..
      "&lang=en&devicetype=2&userid=0&sessionid=&version=1.0")
  elseif roll <= 80 then
    local player = players[math.random(#players)]
    local lv = 1000 + math.random(10)
    return wrk.format("POST", "/ranking/level/friend/v1.0", form_headers,
      "lv=" .. lv .. "&page=0" .. common(player))
  else
    local index = id + wrk_threads * counter
    counter = counter + 1
    local player = players[(index % #players) + 1]
    local slot = math.floor(index / #players) % #upload_levels
    -- The upload-only run takes the levels from the other end, so a mix run after it (or before
    -- it) still adds a row with each accepted upload.
    if mode == "upload" then slot = #upload_levels - 1 - slot end
    local lv = upload_levels[slot + 1]
    local score = string.format("%.6f", 45 + (index % 1000) / 100)
    return wrk.format("POST", "/ranking/upload/levelscore/v1.0", form_headers,
      "lv=" .. lv .. "&score=" .. score .. common(player))
  end
end

function response(status, headers, body)
  if status ~= 200 or not body:find('"STATUS":1', 1, true) then
    errors = errors + 1
  elseif body:find('"MSG":"stored"', 1, true) then
    accepted = accepted + 1
  end
end

function done(summary, latency, requests)
  local total_errors, total_accepted = 0, 0
  for _, thread in ipairs(threads) do
    total_errors = total_errors + thread:get("errors")
    total_accepted = total_accepted + thread:get("accepted")
  end
  local seconds = summary.duration / 1e6
  local socket_errors = summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.timeout
  io.write(string.format(
    "RESULT requests=%d rps=%.0f p50_ms=%.2f p99_ms=%.2f errors=%d socket_errors=%d accepted_uploads=%d connect=%d read=%d write=%d timeout=%d\n",
    summary.requests, summary.requests / seconds, latency:percentile(50) / 1000,
    latency:percentile(99) / 1000, total_errors, socket_errors, total_accepted,
    summary.errors.connect, summary.errors.read, summary.errors.write, summary.errors.timeout))
end
