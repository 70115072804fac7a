#version 120
// A function's curve drawn from its points: a line of the given thickness
// with a glow, the area under it filled, and the engine's position shown as
// a smooth scanner (0), a hard scanner (1) or a vertical bar (2).
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform int iter;
uniform float time;
uniform int looped;
uniform float thickness;
uniform float glow_size;
uniform int fill_under_curve;
uniform int alpha_fill;
uniform int bipolar;
uniform vec4 color;
uniform int curve_feedback;
uniform int fill_feedback;
uniform float feedback_width;
uniform float feedback_x0;
uniform float feedback_x1;
uniform vec4 feedback_color;
uniform int feedback_type;
uniform int stereo;
uniform float margin_bottom;

float SegmentDistance(vec2 p, vec2 a, vec2 b)
{
    vec2 ab = b - a;
    float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    return length(p - (a + t * ab));
}

// How much the position at x0 lights the pixel column x.
float Feedback(float x, float x0)
{
    if (feedback_type == 2)
        return abs(x - x0) <= 1.0 ? 1.0 : 0.0;
    float behind = x0 - x;
    if (behind < 0.0 || behind > max(feedback_width, 1.0))
        return 0.0;
    if (feedback_type == 1)
        return 0.5;
    return 1.0 - behind / max(feedback_width, 1.0);
}

void main()
{
    vec2 p = vec2(offset_x + gl_TexCoord[0].x * width, gl_TexCoord[0].y * height);
    float d = 1e6;
    float curveY = -1.0;
    for (int i = 0; i + 1 < 64; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        vec2 a = vec2(segments[2 * i], segments[2 * i + 1]);
        vec2 b = vec2(segments[2 * i + 2], segments[2 * i + 3]);
        d = min(d, SegmentDistance(p, a, b));
        if (p.x >= a.x && p.x <= b.x && b.x > a.x)
            curveY = mix(a.y, b.y, (p.x - a.x) / (b.x - a.x));
    }
    float halfWidth = 0.5 * thickness;
    float line = clamp(halfWidth + 0.5 - d, 0.0, 1.0);
    float glow = glow_size > 0.0 ? 0.6 * exp(-2.0 * max(d - halfWidth, 0.0) / glow_size) : 0.0;
    float base = bipolar == 1 ? 0.5 * height : margin_bottom;
    bool under = curveY >= 0.0 && ((p.y <= curveY && p.y >= base) || (p.y >= curveY && p.y <= base));
    float fill = fill_under_curve == 1 && under ? (alpha_fill == 1 ? 0.2 : 0.35) : 0.0;

    float lit = Feedback(p.x, feedback_x0);
    if (stereo == 1)
        lit = max(lit, Feedback(p.x, feedback_x1));
    vec3 rgb = color.rgb;
    float alpha = max(line, max(glow, fill));
    if (lit > 0.0)
    {
        // The vertical bar crosses the whole height; the scanners light what
        // lies under the curve.
        float shown = feedback_type == 2 ? lit : (under && fill_feedback == 1 ? 0.6 * lit : 0.0);
        if (curve_feedback == 1)
            rgb = mix(rgb, feedback_color.rgb, lit * line);
        if (shown > alpha * (1.0 - line))
        {
            rgb = mix(rgb, feedback_color.rgb, 1.0 - line);
            alpha = max(alpha, shown * feedback_color.a);
        }
    }
    gl_FragColor = vec4(rgb, color.a * alpha);
}
