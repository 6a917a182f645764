-- The comparison scene for the other engine: 1280x720, vsync unless --no-vsync.
local function has(flag)
  for _, a in ipairs(arg or {}) do
    if a == flag then return true end
  end
  return false
end

function love.conf(t)
  t.identity = "peer-bench"
  t.window.title = "Peer bench"
  t.window.width = 1280
  t.window.height = 720
  t.window.vsync = has("--no-vsync") and 0 or 1
end
