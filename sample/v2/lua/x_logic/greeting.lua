-- The second version of the sample's greeting: scripts/demo-update.sh lays
-- these files over the sample and publishes the result as its update.
local greeting = {}

greeting.version = "version 2"

function greeting.hello(name)
    return "hello again from " .. name .. ", scripts updated from the server"
end

function greeting.farewell()
    return "the updated x_logic module was unscrambled"
end

return greeting
