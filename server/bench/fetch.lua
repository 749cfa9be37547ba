-- wrk script: each request is the game's fetch for a random account of the seeded board, so the
-- viewer's position is looked up all over the board, not only at its top.
--   ACCOUNTS=N wrk -s fetch.lua ...
local accounts = tonumber(os.getenv("ACCOUNTS") or "10000")
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }

function setup(thread)
  thread:set("seed", math.random(1, 1000000))
end

function init(args)
  math.randomseed(seed)
end

function request()
  local viewer = math.random(0, accounts - 1)
  return wrk.format("POST", "/ranking.php", headers, "type=requestRanking&userId=player" .. viewer .. "%40bench.example")
end

function response(status, headers, body)
  if status ~= 200 then
    wrk.thread:stop()
  end
end
