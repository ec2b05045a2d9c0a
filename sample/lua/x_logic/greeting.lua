-- A module of the scrambled x_logic folder: stored XOR-scrambled in the
-- script bundle and unscrambled by the script loader when main.lua requires it.
local greeting = {}

greeting.version = "version 1"

function greeting.hello(name)
    return "hello from " .. name .. ", scripts loaded from the bundle"
end

function greeting.farewell()
    return "the x_logic module was unscrambled"
end

return greeting
