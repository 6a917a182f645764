-- 40 turning discs, a white panel with a line of text, a sky-blue clear colour; the same
-- layout as the game's PeerMenu scene (bench/peer/make_peer.py). --frames N quits after N
-- presented frames; the first present is reported on stderr for the bench script.
local frames = 0
local angle = 0
local disc, font

local function option(name)
  for i, a in ipairs(arg or {}) do
    if a == name then return arg[i + 1] end
  end
end

local limit = tonumber(option("--frames") or "")

-- The bench runs unattended: a failure is reported and ends the run instead of waiting on
-- an error screen.
function love.errorhandler(msg)
  io.stderr:write("peer: " .. tostring(msg) .. "\n")
  return function() return 1 end
end

function love.load()
  disc = love.graphics.newImage("disc.png")
  -- The game draws with the system's DejaVu Sans; the sandboxed file system cannot open it
  -- by its path, so its bytes are handed over.
  local f = assert(io.open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
  local data = love.filesystem.newFileData(f:read("*a"), "DejaVuSans.ttf")
  f:close()
  font = love.graphics.newFont(data, 28)
end

local function draw()
  love.graphics.clear(135 / 255, 206 / 255, 235 / 255)
  love.graphics.setColor(1, 1, 1)
  for r = 0, 4 do
    for c = 0, 7 do
      love.graphics.draw(disc, 80 + 160 * c, 70 + 105 * r, angle, 1, 1, 32, 32)
    end
  end
  love.graphics.rectangle("fill", 440, 560, 400, 110)
  love.graphics.setColor(0x3d / 255, 0x2c / 255, 0x4e / 255)
  love.graphics.setFont(font)
  love.graphics.printf("Play  2+   5+", 440, 560 + (110 - font:getHeight()) / 2, 400, "center")
end

function love.run()
  love.load(love.arg.parseGameArguments(arg), arg)
  love.timer.step()
  return function()
    love.event.pump()
    for name, a in love.event.poll() do
      if name == "quit" then return a or 0 end
      if love.handlers[name] then love.handlers[name](a) end
    end
    angle = angle + 0.01
    draw()
    love.graphics.present()
    frames = frames + 1
    if frames == 1 then
      io.stderr:write("first frame presented\n")
      io.stderr:flush()
    end
    if limit and frames >= limit then return 0 end
  end
end
