-- wrk script for velorak-server load runs.
--   wrk -t T ... -s load.lua URL -- SESSIONS_FILE MODE T
-- MODE "mix": 10 % logins, 70 % friend-ranking reads, 20 % score uploads; "ranking": only
-- ranking reads; "upload": only score uploads; "health": only the health endpoint. Players
-- come from SESSIONS_FILE ("USERID SESSIONID" lines, see seed.py).
-- Every upload names a (player, level) pair no other upload of the run (nor of the other mode
-- that uploads) names, on a level the seed left empty, so each accepted upload adds exactly one
-- row: the run's end compares the store's new rows with the accepted uploads counted here.
-- "errors" and "accepted" are globals: done() reads them from each thread.
-- wrk runs on the same machine as the server: what this script does per request is kept small
-- so the client's own CPU takes little from the server's. Ranking reads and logins are built
-- once, in init, and taken in a seeded random order; only uploads, each unique, are built per
-- request. Every answer is
-- checked for status 1; only the modes that upload look for a stored time.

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
-- Requests built once (see init), and the upload scores' texts by index % 1000.
local rankings = {}
local logins = {}
local scores = {}
local uploads = false

-- A form POST as wrk.format writes one, with its headers always in this order (wrk.format's
-- order follows its header table's and changes from run to run).
local function post(path, body)
  return "POST " .. path .. " HTTP/1.1\r\nHost: " .. wrk.headers["Host"] ..
    "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " .. #body ..
    "\r\n\r\n" .. body
end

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
  for _, player in ipairs(players) do
    player[3] = "&lang=en&devicetype=2&userid=" .. player[1] .. "&sessionid=" .. player[2] ..
      "&version=1.0"
  end
  uploads = mode == "mix" or mode == "upload"
  if mode == "mix" or mode == "ranking" then
    -- This thread's share of the players (every wrk_threads-th one), on each of the ten ranked
    -- levels: all threads together read every player's rankings, as evenly as before.
    local first = id + 1
    if first > #players then first = 1 end
    for index = first, #players, math.max(wrk_threads, 1) do
      for lv = 1001, 1010 do
        table.insert(rankings, post("/ranking/level/friend/v1.0",
          "lv=" .. lv .. "&page=0" .. players[index][3]))
      end
    end
  end
  if mode == "mix" then
    for device = 1, 10000 do
      local name = "returning-" .. device
      logins[device] = post("/user/login/v1.0",
        "country=US&deviceid=" .. name .. "&mac=" .. name .. "&nickname=Load%20Phone" ..
        "&lang=en&devicetype=2&userid=0&sessionid=&version=1.0")
    end
  end
  for step = 0, 999 do
    scores[step] = string.format("%.6f", 45 + step / 100)
  end
  math.randomseed(1000 + id)
end

local health = wrk.format("GET", "/health")

function request()
  if mode == "health" then return health end
  if mode == "ranking" then return rankings[math.random(#rankings)] end
  local roll = 90
  if mode == "mix" then roll = math.random(100) end
  if roll <= 10 then
    return logins[math.random(10000)]
  elseif roll <= 80 then
    return rankings[math.random(#rankings)]
  else
    local index = id + wrk_threads * counter
    counter = counter + 1
    local player = players[(index % #players) + 1]
    local slot = math.floor(index / #players) % #upload_levels
    -- The upload-only run takes the levels from the other end, so a mix run after it (or before
    -- it) still adds a row with each accepted upload.
    if mode == "upload" then slot = #upload_levels - 1 - slot end
    local lv = upload_levels[slot + 1]
    return post("/ranking/upload/levelscore/v1.0",
      "lv=" .. lv .. "&score=" .. scores[index % 1000] .. player[3])
  end
end

-- A test for `text` in an answer that searches for `text` without its first `skip` bytes and
-- checks those before each find: a plain search stops at every occurrence of its first byte,
-- and a ranking answer has hundreds of quotes but a 'T' only in "RESULT" and "STATUS", a 't'
-- only in "true" (and both in few nicks).
local function finder(text, skip)
  local rest, head = text:sub(skip + 1), text:sub(1, skip)
  return function(body)
    local from = skip + 1
    while true do
      local at = body:find(rest, from, true)
      if not at then return false end
      if body:sub(at - skip, at - 1) == head then return true end
      from = at + 1
    end
  end
end

local succeeded = finder('"STATUS":1', 2)
local stored = finder('"MSG":"stored"', 8)

function response(status, headers, body)
  if status ~= 200 or not succeeded(body) then
    errors = errors + 1
  elseif uploads and stored(body) then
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
