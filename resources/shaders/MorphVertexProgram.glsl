#version 120
// Morph vertex program: blends each vertex between two shapes by `factor` and lights it.
// Inputs: FromPos = gl_Vertex, ToPos = texture coordinates of unit 0, FromColor = gl_Color,
// FromNormal = gl_Normal (w = 1), ToNormal = texture coordinates of unit 1.
// Outputs: WarpPos = gl_Position, WarpColor = gl_FrontColor, WarpNormal = gl_TexCoord[0].

uniform float factor;
uniform mat4 ModelViewProj;
uniform mat4 ModelViewIT;
uniform mat4 ModelView;
uniform vec4 LightVec;
uniform vec3 eyeVec;

// A zero vector stays zero: normalize would give NaN where the light lies straight behind a vertex.
vec3 SafeNormalize(vec3 v)
{
    float n = length(v);
    return n > 0.0 ? v / n : vec3(0.0);
}

void main()
{
    vec4 fromPos = gl_Vertex;
    vec4 toPos = gl_MultiTexCoord0;
    vec4 fromColor = gl_Color;
    vec4 fromNormal = vec4(gl_Normal, 1.0);
    vec4 toNormal = gl_MultiTexCoord1;

    fromPos.xyz = toPos.xyz * factor + fromPos.xyz * (1.0 - factor);
    gl_Position = ModelViewProj * fromPos;

    fromNormal = normalize(fromNormal);
    toNormal = normalize(toNormal);
    fromNormal.xyz = -(toNormal.xyz * factor + fromNormal.xyz * (1.0 - factor));
    gl_TexCoord[0] = vec4((ModelViewIT * fromNormal).xyz, 1.0);

    vec3 diffuse = vec3(0.92, 0.88, 0.77);
    vec3 specular = vec3(1.0, 1.0, 1.0);
    vec4 lightVector = LightVec + vec4(eyeVec, 1.0);
    vec4 P = ModelViewProj * fromPos;
    vec3 lightPosition = (ModelViewProj * lightVector).xyz;
    vec3 L = SafeNormalize(lightPosition - P.xyz);
    vec3 H = SafeNormalize(L + eyeVec);
    vec3 N = SafeNormalize((ModelViewIT * fromNormal).xyz);
    float NdotL = dot(N, L);
    float NdotH = dot(N, H);
    float d = max(NdotL, 0.0);
    float s = (NdotL < 0.0 || NdotH < 0.0) ? 0.0 : pow(NdotH, 1.05);
    gl_FrontColor.rgb = 0.1 * diffuse + 0.6 * d * diffuse + 0.3 * s * specular;
    gl_FrontColor.a = fromColor.a;
}
